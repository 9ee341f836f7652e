import { indentUnit, type IndentChoice } from '../indent-choice';
import { isContainer, type JsonIndex } from './json-index';
import { JsonKind } from './tree';

/** Indentation for Format; null minifies. */
export type JsonIndent = IndentChoice;

/**
 * The text rewritten from the parse tree with one member per line (or none at all when
 * minifying). Keys and scalars are copied exactly as written, so escapes and number forms
 * survive. Walks with an explicit stack, so depth never exhausts the call stack.
 */
export function writeJson(index: JsonIndex, indent: JsonIndent | null): string {
  const { tree, text } = index;
  const unit = indentUnit(indent);
  const newline = indent === null ? '' : '\n';
  const separator = indent === null ? ':' : ': ';
  const pad = (depth: number) => newline + unit.repeat(depth);
  const parts: string[] = [];
  // Positive entries visit a node; ~id closes container id after its members.
  const stack: number[] = [0];
  while (stack.length > 0) {
    const entry = stack.pop()!;
    if (entry < 0) {
      const id = ~entry;
      if (tree.childCount[id] > 0) parts.push(pad(tree.depth[id]));
      parts.push(tree.type[id] === JsonKind.Object ? '}' : ']');
      if (tree.nextSibling[id] >= 0) parts.push(',');
      continue;
    }
    const id = entry;
    if (id !== 0) parts.push(pad(tree.depth[id]));
    if (tree.keyStart[id] >= 0) parts.push(text.slice(tree.keyStart[id], tree.keyEnd[id]), separator);
    if (!isContainer(tree, id)) {
      parts.push(text.slice(tree.start[id], tree.end[id]));
      if (tree.nextSibling[id] >= 0) parts.push(',');
      continue;
    }
    parts.push(tree.type[id] === JsonKind.Object ? '{' : '[');
    stack.push(~id);
    const from = stack.length;
    for (let child = tree.firstChild[id]; child >= 0; child = tree.nextSibling[child]) stack.push(child);
    reverseFrom(stack, from);
  }
  return parts.join('') + newline;
}

function reverseFrom(list: number[], from: number): void {
  for (let i = from, j = list.length - 1; i < j; i++, j--) {
    const t = list[i];
    list[i] = list[j];
    list[j] = t;
  }
}
