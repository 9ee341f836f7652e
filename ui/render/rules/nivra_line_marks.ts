import type { StateCore } from 'markdown-it';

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

/** Marks block elements with their source line, which the reader's scroll sync follows. */
export function nivra_line_marks(state: StateCore): void {
  for (const token of state.tokens) {
    if (token.map && lineMarked.has(token.type)) token.attrSet('data-line', String(token.map[0]));
  }
}
