import type { MarkdownIt } from 'markdown-it';
import { full as emoji } from 'markdown-it-emoji';
import { escapeHtml } from '../escape-html';

/**
 * Short codes such as `:tada:` become their emoji, as on GitHub. The plugin's emoticon
 * shortcuts (`:)`, `8)`, `:p`) are left out: GitHub keeps them as written, and they turn up
 * in ordinary text such as a numbered aside "(see 8)". Each emoji keeps its short code
 * beside it, for the reader to show where no font can draw the emoji.
 */
export function install(md: MarkdownIt): void {
  md.use(emoji, { shortcuts: {} });
  md.renderer.rules.emoji = (tokens, index) => {
    const { content, markup } = tokens[index];
    return `<span class="emoji" data-short-code=":${escapeHtml(markup)}:">${content}</span>`;
  };
}
