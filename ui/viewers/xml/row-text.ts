import { XmlKind } from './tree';
import { decodeReferences, nodeAttributes, nodeContent, nodeName, type XmlIndex } from './xml-index';

/** Characters shown of a text, a content or an attribute value, and of all attributes together. */
const SHOWN_CHARS = 300;
/** Ends a cut text, and stands for the attributes that didn't fit. */
export const OVERFLOW = '…';

function cut(text: string): string {
  return text.length > SHOWN_CHARS ? `${text.slice(0, SHOWN_CHARS)}${OVERFLOW}` : text;
}

/** Runs of white space as one space, trimmed, cut to 300 characters. */
export function collapsedText(text: string): string {
  // Only the start of a huge text is needed; the slice leaves room for collapsed spacing.
  const head = text.length > SHOWN_CHARS * 8 ? text.slice(0, SHOWN_CHARS * 8) : text;
  return cut(head.replace(/\s+/g, ' ').trim());
}

/** One shown attribute: its name and decoded, cut value; the overflow mark has no value. */
export interface ShownAttribute {
  name: string;
  value: string | null;
}

/** The attributes that fit a budget of 300 characters, then the overflow mark when some didn't. */
export function shownAttributes(index: XmlIndex, id: number): ShownAttribute[] {
  let budget = SHOWN_CHARS;
  const shown: ShownAttribute[] = [];
  for (const attribute of nodeAttributes(index, id)) {
    if (budget <= 0) {
      shown.push({ name: OVERFLOW, value: null });
      break;
    }
    const value = cut(decodeReferences(attribute.value));
    shown.push({ name: attribute.name, value });
    budget -= attribute.name.length + value.length + 4;
  }
  return shown;
}

/** Stands in for a text of white space alone, such as the space between two inline elements. */
const WHITE_SPACE_ROW = '(white space)';

/** The row text of a node other than an element, with its delimiters; `blank` marks the white-space stand-in. */
export function leafRowText(index: XmlIndex, id: number): { open: string; body: string; close: string; blank?: boolean } {
  const content = nodeContent(index, id);
  switch (index.tree.type[id]) {
    case XmlKind.CData:
      return { open: '<![CDATA[', body: collapsedText(content), close: ']]>' };
    case XmlKind.Comment:
      return { open: '<!--', body: collapsedText(content), close: '-->' };
    case XmlKind.PI:
      return { open: `<?${nodeName(index, id)} `, body: collapsedText(content), close: '?>' };
    default: {
      const body = collapsedText(decodeReferences(content));
      return body === '' ? { open: '', body: WHITE_SPACE_ROW, close: '', blank: true } : { open: '', body, close: '' };
    }
  }
}

/** "1 child", "3 children". */
export function childCountText(n: number): string {
  return `${n} ${n === 1 ? 'child' : 'children'}`;
}
