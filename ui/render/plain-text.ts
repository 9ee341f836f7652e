import type { Token } from 'markdown-it';

function collect(children: Token[]): string {
  let text = '';
  for (const child of children) {
    switch (child.type) {
      case 'text':
      case 'code_inline':
      case 'math_inline':
        text += child.content;
        break;
      case 'softbreak':
      case 'hardbreak':
        text += ' ';
        break;
      case 'image':
        text += collect(child.children ?? []);
        break;
    }
  }
  return text;
}

/**
 * The readable text of an inline token: text, code and formula sources, image alt texts;
 * markup and raw HTML contribute nothing. White space is collapsed and trimmed.
 */
export function plainText(inline: Token): string {
  const text = inline.children ? collect(inline.children) : inline.content;
  return text.replace(/\s+/g, ' ').trim();
}
