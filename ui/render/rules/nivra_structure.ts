import type { MarkdownIt } from 'markdown-it';
import * as boldHeadings from './nivra_bold_headings';
import { nivra_features } from './nivra_features';
import { nivra_line_marks } from './nivra_line_marks';
import { nivra_outline } from './nivra_outline';
import { nivra_statistics } from './nivra_statistics';
import { nivra_task_lists } from './nivra_task_lists';

/**
 * The engine's passes over the final token list, one job each; results go to `env.nivra`.
 * They run after every other core rule, so they see footnotes moved and links linkified.
 * Line marks come first so that ids and classes follow them; task checkboxes replace their
 * markers before words are counted or raw HTML is looked for; bold lines are promoted
 * before the outline lists them.
 */
export function install(md: MarkdownIt): void {
  const core = md.core.ruler;
  core.push('nivra_line_marks', nivra_line_marks);
  core.after('nivra_line_marks', 'nivra_task_lists', nivra_task_lists);
  core.after('nivra_task_lists', 'nivra_bold_headings', boldHeadings.nivra_bold_headings);
  core.after('nivra_bold_headings', 'nivra_outline', nivra_outline);
  core.after('nivra_outline', 'nivra_statistics', nivra_statistics);
  core.after('nivra_statistics', 'nivra_features', nivra_features);
  boldHeadings.install(md);
}
