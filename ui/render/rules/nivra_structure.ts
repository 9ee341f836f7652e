import type { MarkdownIt, StateCore, Token } from 'markdown-it';
import { isBoldLine } from '../bold-line';
import { fenceLanguage } from '../fence-language';
import { plainText } from '../plain-text';
import type { RenderEnv, StructureRecord } from '../render-result';
import { HeadingSlugger } from '../slug';
import { convertTaskItem } from '../task-item';
import { countWords } from '../word-count';

const lineMarked = new Set([
  'paragraph_open',
  'heading_open',
  'blockquote_open',
  'bullet_list_open',
  'ordered_list_open',
  'list_item_open',
  'table_open',
  'hr',
  'code_block',
]);

const maxHeadingLevel = 6;

function startLine(token: Token): number {
  return token.map ? token.map[0] : 0;
}

function scanInline(record: StructureRecord, inline: Token): void {
  const stats = record.stats;
  for (const child of inline.children ?? []) {
    switch (child.type) {
      case 'html_inline':
        if (!child.meta?.nivraTask) record.hasRawHtml = true;
        break;
      case 'text':
      case 'code_inline':
        stats.words += countWords(child.content);
        break;
      case 'image':
        if (inline.map) stats.images.push(inline.map[0]);
        child.attrSet('loading', 'lazy');
        child.attrSet('decoding', 'async');
        break;
      case 'link_open':
        stats.links += 1;
        break;
    }
  }
}

/**
 * The engine's one pass over the final token list: line marks for scroll sync, heading
 * ids and the outline, bold lines promoted to headings, task checkboxes, statistics and
 * raw-HTML detection. Results go to `env.nivra`.
 */
export function nivra_structure(state: StateCore): void {
  const record = (state.env as RenderEnv).nivra;
  const stats = record.stats;
  const tokens = state.tokens;
  const slugger = new HeadingSlugger();
  const openLists: Token[] = [];
  const taskLists = new Set<Token>();
  let lastLevel = 0;
  let footnoteDepth = 0;

  for (let i = 0; i < tokens.length; i++) {
    const token = tokens[i];
    if (token.map && lineMarked.has(token.type)) token.attrSet('data-line', String(token.map[0]));

    switch (token.type) {
      case 'bullet_list_open':
      case 'ordered_list_open':
        openLists.push(token);
        break;
      case 'bullet_list_close':
      case 'ordered_list_close':
        openLists.pop();
        break;
      case 'footnote_open':
        footnoteDepth += 1;
        break;
      case 'footnote_close':
        footnoteDepth -= 1;
        break;
      case 'html_block':
        record.hasRawHtml = true;
        break;
      case 'front_matter':
        if (record.frontMatter === null) record.frontMatter = token.content;
        break;
      case 'heading_open': {
        const inline = tokens[i + 1];
        const text = inline?.type === 'inline' ? plainText(inline) : '';
        const id = `h-${slugger.unique(text)}`;
        token.attrSet('id', id);
        lastLevel = Number(token.tag.slice(1));
        record.outline.push({ id, text: text || '(untitled)', level: lastLevel, line: startLine(token), pseudo: false });
        break;
      }
      case 'paragraph_open': {
        // Inline footnotes build their paragraphs at level 0, hence the footnote depth.
        const inline = tokens[i + 1];
        if (!record.boldAsHeadings || token.level !== 0 || footnoteDepth > 0) break;
        if (inline?.type !== 'inline' || !isBoldLine(inline)) break;
        const text = plainText(inline);
        const id = `h-${slugger.unique(text)}`;
        token.attrSet('id', id);
        token.attrJoin('class', 'pseudo-heading');
        const level = lastLevel === 0 ? 1 : Math.min(lastLevel + 1, maxHeadingLevel);
        record.outline.push({ id, text, level, line: startLine(token), pseudo: true });
        break;
      }
      case 'fence': {
        const language = fenceLanguage(state.md, token.info).toLowerCase();
        if (language === 'mermaid') {
          record.hasMermaid = true;
          stats.diagrams.push(startLine(token));
        } else if (language !== 'math') {
          record.hasCode = true;
          stats.codeBlocks.push(startLine(token));
        }
        break;
      }
      case 'code_block':
        stats.codeBlocks.push(startLine(token));
        break;
      case 'table_open':
        stats.tables.push(startLine(token));
        break;
      case 'list_item_open': {
        const ticked = convertTaskItem(state, i);
        if (ticked === null) break;
        token.attrJoin('class', 'task-list-item');
        const list = openLists[openLists.length - 1];
        if (list && !taskLists.has(list)) {
          taskLists.add(list);
          list.attrJoin('class', 'contains-task-list');
        }
        stats.tasks.total += 1;
        if (ticked) stats.tasks.done += 1;
        break;
      }
      case 'inline':
        scanInline(record, token);
        break;
    }
  }
  stats.images = [...new Set(stats.images)];
}

/** Runs after every other core rule, so it sees footnotes moved and links linkified. */
export function install(md: MarkdownIt): void {
  md.core.ruler.push('nivra_structure', nivra_structure);
}
