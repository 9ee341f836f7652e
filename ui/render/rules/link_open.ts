import type { MarkdownIt, RendererRule } from 'markdown-it';
import { isExternalLink } from '../url-rules';

/** Web, mail and phone links open outside; the reader intercepts every other click. */
export const link_open: RendererRule = (tokens, idx, options, _env, self) => {
  const token = tokens[idx];
  if (isExternalLink(String(token.attrGet('href') ?? ''))) {
    token.attrSet('target', '_blank');
    token.attrSet('rel', 'noopener noreferrer');
  }
  return self.renderToken(tokens, idx, options);
};

export function install(md: MarkdownIt): void {
  md.renderer.rules.link_open = link_open;
}
