import type { MarkdownIt, RendererRule } from 'markdown-it';

// Wide tables scroll inside their wrapper instead of widening the reading column.
const table_open: RendererRule = (tokens, idx, options, _env, self) => `<div class="table-wrap">${self.renderToken(tokens, idx, options)}`;

const table_close: RendererRule = (tokens, idx, options, _env, self) => `${self.renderToken(tokens, idx, options)}</div>\n`;

export function install(md: MarkdownIt): void {
  md.renderer.rules.table_open = table_open;
  md.renderer.rules.table_close = table_close;
}
