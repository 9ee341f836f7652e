import type { MarkdownIt, Token } from 'markdown-it';
import { escapeHtml } from '../escape-html';
import { fenceLanguage } from '../fence-language';

/** Renders a fenced block as a diagram source or as a code block with its toolbar. */
export function fence(md: MarkdownIt, token: Token): string {
  const language = fenceLanguage(md, token.info);
  const lineMark = token.map ? ` data-line="${token.map[0]}"` : '';
  const content = escapeHtml(token.content);
  if (language.toLowerCase() === 'mermaid') {
    return `<div class="mermaid-block"${lineMark}><pre class="mermaid-source"><code>${content}</code></pre></div>\n`;
  }
  const label = escapeHtml(language);
  const codeClass = language === '' ? '' : ` class="language-${label}"`;
  return (
    `<div class="code-block"${lineMark}><div class="code-toolbar"><span class="code-lang">${label}</span>` +
    `<button type="button" class="code-copy">Copy</button></div><pre><code${codeClass}>${content}</code></pre></div>\n`
  );
}

export function install(md: MarkdownIt): void {
  md.renderer.rules.fence = (tokens, idx) => fence(md, tokens[idx]);
}
