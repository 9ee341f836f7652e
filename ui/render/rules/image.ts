import type { MarkdownIt, RendererRule, Token } from 'markdown-it';
import { isAllowedImageSrc, isRemoteUrl } from '../url-rules';

function moveSource(token: Token, marker: string, source: string): void {
  token.attrs = (token.attrs ?? []).filter(([name]) => name !== 'src');
  token.attrSet(marker, source);
}

/**
 * Withholds sources the page must not load by itself: remote pictures wait for the
 * remote-media gate, local paths are resolved through the host by the reader.
 */
export function withholdSource(token: Token): void {
  const source = String(token.attrGet('src') ?? '');
  if (source === '') return;
  if (isRemoteUrl(source)) moveSource(token, 'data-remote-src', source);
  else if (!isAllowedImageSrc(source)) moveSource(token, 'data-rel-src', source);
}

export function install(md: MarkdownIt): void {
  const stock = md.renderer.rules.image;
  if (!stock) throw new Error('markdown-it has no image renderer to wrap');
  const render: RendererRule = (tokens, idx, options, env, self) => {
    tokens[idx].attrSet('loading', 'lazy');
    tokens[idx].attrSet('decoding', 'async');
    withholdSource(tokens[idx]);
    return stock(tokens, idx, options, env, self);
  };
  md.renderer.rules.image = render;
}
