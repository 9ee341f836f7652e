import type { MarkdownIt, StateCore, Token } from 'markdown-it';
import { isBoldLine } from '../bold-line';
import { fenceKind } from '../fence-language';
import { plainText, slugText } from '../plain-text';
import type { RenderEnv, StructureRecord } from '../render-result';
import { HeadingSlugger } from '../slug';
import { convertTaskItem } from '../task-item';
import { startLine } from '../token-line';
import { countWords } from '../word-count';
import * as boldHeadings from './nivra_bold_headings';

const maxHeadingLevel = 6;

// Marked with their source line, which the reader's scroll sync follows.
const lineMarked = new Set([
  'paragraph_open',
  'heading_open',
  'blockquote_open',
  'alert_open',
  'bullet_list_open',
  'ordered_list_open',
  'list_item_open',
  'table_open',
  'hr',
  'code_block',
]);

// Words, links, images and raw HTML of one inline token; task checkboxes are ours, not raw.
function visitInline(record: StructureRecord, inline: Token): void {
  const stats = record.stats;
  for (const child of inline.children ?? []) {
    switch (child.type) {
      case 'text':
      case 'code_inline':
        stats.words += countWords(child.content);
        break;
      case 'image':
        if (inline.map) stats.images.push(inline.map[0]);
        break;
      case 'link_open':
        stats.links += 1;
        break;
      case 'html_inline':
        if (!child.meta?.nivraTask) record.hasRawHtml = true;
        break;
    }
  }
}

function visitFence(state: StateCore, record: StructureRecord, token: Token): void {
  const kind = fenceKind(state.md, token.info);
  if (kind === 'diagram') {
    record.hasMermaid = true;
    record.stats.diagrams.push(startLine(token));
  } else if (kind === 'code') {
    record.hasCode = true;
    record.stats.codeBlocks.push(startLine(token));
  }
}

/**
 * The engine's pass over the final token list; results go to `env.nivra`. It runs after every
 * other core rule, so it sees footnotes moved and links linkified, and it visits each token
 * once, since on a long document touching every token again costs more than the work done
 * on it. Per token, the line mark comes first so that ids and classes follow it. A task
 * item's checkbox replaces its marker before the item's inline token is reached, so the
 * marker is not counted as words nor the checkbox as raw HTML. Bold lines become headings
 * one level below the last real heading; only the level is stored on the paragraph, whose
 * class the renderer adds.
 */
export function nivra_structure(state: StateCore): void {
  const record = (state.env as RenderEnv).nivra;
  const { stats, outline } = record;
  const tokens = state.tokens;
  // A part of a document converted apart goes on from the headings before it.
  const slugger = record.slugger ?? new HeadingSlugger();
  const openLists: Token[] = [];
  const taskLists = new Set<Token>();
  let lastLevel = record.lastLevel;
  let footnoteDepth = 0;
  for (let i = 0; i < tokens.length; i++) {
    const token = tokens[i];
    if (token.map && lineMarked.has(token.type)) token.attrSet('data-line', String(token.map[0]));
    switch (token.type) {
      case 'inline':
        visitInline(record, token);
        break;
      case 'bullet_list_open':
      case 'ordered_list_open':
        openLists.push(token);
        break;
      case 'bullet_list_close':
      case 'ordered_list_close':
        openLists.pop();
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
      case 'heading_open': {
        lastLevel = Number(token.tag.slice(1));
        const inline = tokens[i + 1];
        const isInline = inline?.type === 'inline';
        const text = isInline ? plainText(inline) : '';
        const id = `h-${slugger.unique(isInline ? slugText(inline) : '')}`;
        token.attrSet('id', id);
        outline.push({ id, text: text || '(untitled)', level: lastLevel, line: startLine(token), pseudo: false });
        break;
      }
      case 'footnote_open':
        footnoteDepth += 1;
        break;
      case 'footnote_close':
        footnoteDepth -= 1;
        break;
      case 'paragraph_open': {
        // Inline footnotes build their paragraphs at level 0, hence the footnote depth.
        if (!record.boldAsHeadings || token.level !== 0 || footnoteDepth > 0) break;
        const inline = tokens[i + 1];
        if (inline?.type !== 'inline' || !isBoldLine(inline)) break;
        const level = lastLevel === 0 ? 1 : Math.min(lastLevel + 1, maxHeadingLevel);
        token.meta = { ...token.meta, nivraHeadingLevel: level };
        const text = plainText(inline);
        const id = `h-${slugger.unique(slugText(inline))}`;
        token.attrSet('id', id);
        outline.push({ id, text, level, line: startLine(token), pseudo: true });
        break;
      }
      case 'fence':
        visitFence(state, record, token);
        break;
      case 'code_block':
        stats.codeBlocks.push(startLine(token));
        break;
      case 'table_open':
        stats.tables.push(startLine(token));
        break;
      case 'html_block':
        record.hasRawHtml = true;
        break;
      case 'front_matter':
        if (record.frontMatter === null) record.frontMatter = token.content;
        break;
    }
  }
  stats.images = [...new Set(stats.images)];
  record.lastLevel = lastLevel;
}

export function install(md: MarkdownIt): void {
  md.core.ruler.push('nivra_structure', nivra_structure);
  boldHeadings.install(md);
}
