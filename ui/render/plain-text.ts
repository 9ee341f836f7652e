import type { Token } from 'markdown-it';

function collect(children: Token[], emojiCodes: boolean): string {
  let text = '';
  for (const child of children) {
    switch (child.type) {
      case 'text':
      case 'code_inline':
      case 'math_inline':
        text += child.content;
        break;
      case 'emoji':
        text += emojiCodes ? `:${child.markup}:` : child.content;
        break;
      case 'softbreak':
      case 'hardbreak':
        text += ' ';
        break;
      case 'image':
        text += collect(child.children ?? [], emojiCodes);
        break;
    }
  }
  return text;
}

/**
 * The readable text of an inline token: text, code and formula sources, image alt texts;
 * markup and raw HTML contribute nothing. White space is collapsed and trimmed.
 */
export function plainText(inline: Token, emojiCodes = false): string {
  const text = inline.children ? collect(inline.children, emojiCodes) : inline.content;
  return text.replace(/\s+/g, ' ').trim();
}

/** The text a heading's anchor is made from: its emoji as their short codes, as GitHub makes them. */
export function slugText(inline: Token): string {
  return plainText(inline, true);
}
