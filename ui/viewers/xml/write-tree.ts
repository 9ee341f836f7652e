import { indentUnit, type IndentChoice } from '../indent-choice';
import { XmlKind } from './tree';
import { nodeAttributes, rawSource, type XmlIndex } from './xml-index';

/** An element copied whole: it holds no elements to re-indent, holds text, or asks to keep its spacing. */
function copiedWhole(index: XmlIndex, id: number): boolean {
  const { tree } = index;
  if (tree.type[id] !== XmlKind.Element || tree.childCount[id] === 0) return true;
  for (let child = tree.firstChild[id]; child >= 0; child = tree.nextSibling[child]) {
    if (tree.type[child] === XmlKind.Text || tree.type[child] === XmlKind.CData) return true;
  }
  return nodeAttributes(index, id).some((a) => a.name === 'xml:space' && a.value === 'preserve');
}

/**
 * The text rewritten with element-only content re-indented (or with no spacing between elements
 * when minifying). Everything else is copied exactly as written: the declaration, the DOCTYPE,
 * comments, processing instructions, tags and any element holding text. Walks with an explicit
 * stack, so depth never exhausts the call stack.
 */
export function writeXml(index: XmlIndex, indent: IndentChoice | null): string {
  const { tree, text } = index;
  const unit = indentUnit(indent);
  const newline = indent === null ? '' : '\n';
  const parts: string[] = [];
  if (text.charCodeAt(0) === 0xfeff) parts.push('\ufeff');
  // A node id, or the span of the declaration or the DOCTYPE.
  const items: ({ start: number; node: number } | { start: number; end: number })[] = [];
  if (tree.declStart >= 0) items.push({ start: tree.declStart, end: tree.declEnd });
  if (tree.doctypeStart >= 0) items.push({ start: tree.doctypeStart, end: tree.doctypeEnd });
  for (let child = tree.firstChild[0]; child >= 0; child = tree.nextSibling[child]) items.push({ start: tree.start[child], node: child });
  items.sort((a, b) => a.start - b.start);
  items.forEach((item, n) => {
    if (n > 0) parts.push(newline);
    if ('node' in item) writeNode(index, item.node, unit, newline, parts);
    else parts.push(text.slice(item.start, item.end));
  });
  return parts.join('') + newline;
}

function writeNode(index: XmlIndex, top: number, unit: string, newline: string, parts: string[]): void {
  const { tree, text } = index;
  const level = (id: number) => tree.depth[id] - 1;
  const pad = (id: number) => newline + unit.repeat(level(id));
  // Positive entries visit a node; ~id writes element id's end tag after its children.
  const stack: number[] = [top];
  while (stack.length > 0) {
    const entry = stack.pop()!;
    if (entry < 0) {
      const id = ~entry;
      parts.push(pad(id), text.slice(tree.contentEnd[id], tree.end[id]));
      continue;
    }
    const id = entry;
    if (id !== top) parts.push(pad(id));
    if (copiedWhole(index, id)) {
      parts.push(rawSource(index, id));
      continue;
    }
    parts.push(text.slice(tree.start[id], tree.contentStart[id]));
    stack.push(~id);
    const children: number[] = [];
    for (let child = tree.firstChild[id]; child >= 0; child = tree.nextSibling[child]) children.push(child);
    for (let i = children.length - 1; i >= 0; i--) stack.push(children[i]);
  }
}
