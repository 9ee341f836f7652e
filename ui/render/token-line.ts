import type { Token } from 'markdown-it';

/** The 0-based source line a block token starts on; 0 for tokens made without a line map. */
export function startLine(token: Token): number {
  return token.map ? token.map[0] : 0;
}
