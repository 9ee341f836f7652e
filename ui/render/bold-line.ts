import type { Token } from 'markdown-it';
import { plainText } from './plain-text';

const maxLength = 120;

/**
 * Whether an inline token is one bold span and nothing else, on one line, short enough to
 * read as a heading. Nested bold is allowed; "**a** and **b**" and "**a**:" are not lines.
 */
export function isBoldLine(inline: Token): boolean {
  const children = (inline.children ?? []).filter((child) => !(child.type === 'text' && child.content.trim() === ''));
  if (children.length < 3) return false;
  if (children[0].type !== 'strong_open' || children[children.length - 1].type !== 'strong_close') return false;
  let depth = 0;
  for (let i = 0; i < children.length; i++) {
    const type = children[i].type;
    if (type === 'softbreak' || type === 'hardbreak') return false;
    if (type === 'strong_open') depth += 1;
    else if (type === 'strong_close') depth -= 1;
    if (depth === 0 && i < children.length - 1) return false;
  }
  const length = [...plainText(inline)].length;
  return length >= 1 && length <= maxLength;
}
