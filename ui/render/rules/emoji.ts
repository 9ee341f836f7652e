import type { MarkdownIt } from 'markdown-it';
import { full as emoji } from 'markdown-it-emoji';

/**
 * Short codes such as `:tada:` become their emoji, as on GitHub. The plugin's emoticon
 * shortcuts (`:)`, `8)`, `:p`) are left out: GitHub keeps them as written, and they turn up
 * in ordinary text such as a numbered aside "(see 8)".
 */
export function install(md: MarkdownIt): void {
  md.use(emoji, { shortcuts: {} });
}
