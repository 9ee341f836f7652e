import fc from 'fast-check';
import { describe, expect, test } from 'vitest';
import { checkAsyncProperty } from '../../platform/property-check';
import { expandAll, nodeAtOffset, visibleRows } from './expansion';
import { isArrayItem, isContainer, nodeKey, nodeLine, rawValue, type JsonIndex } from './json-index';
import { keyName } from './key-name';
import { nodePath } from './node-path';
import { searchJson } from './search';
import { indexOf } from './test-index';
import { JsonKind } from './tree';

/**
 * A generated document as it was written: every node's kind, exact source tokens and offsets,
 * so the index can be checked against what the text says rather than against another parser.
 */
interface Written {
  kind: JsonKind;
  /** The value's own text: a scalar's token, a container's text from bracket to bracket. */
  raw: string;
  /** The member's key token, quotes included; null for array items and the root. */
  key: string | null;
  members: Written[];
  /** Offsets in the whole text, filled in when the text is assembled. */
  start: number;
  keyStart: number;
}

const space = fc.constantFrom('', '', '', ' ', '\n', '\t', '\r\n', '  \n  ');

/** Escapes and characters whose decoding is easy to get wrong, lone and paired surrogates included. */
const stringPiece = fc.oneof(
  fc.constantFrom('a', 'B', ' ', 'é', '😀', '\\"', '\\\\', '\\/', '\\b', '\\f', '\\n', '\\r', '\\t'),
  fc.constantFrom('\\u0061', '\\u00E9', '\\u00e9', '\\uD83D\\uDE00', '\\ud83d\\ude00', '\\uD800', '\\uDFFF', '\\u0000', '\\u001f'),
  fc.string({ maxLength: 3, unit: 'grapheme' }).map((s) => JSON.stringify(s).slice(1, -1)),
);

const stringToken = fc.array(stringPiece, { maxLength: 5 }).map((pieces) => `"${pieces.join('')}"`);

/** Few distinct names, written several ways, so that objects often repeat a key. */
const keyToken = fc.oneof(
  fc.constantFrom('"a"', '"\\u0061"', '"b"', '"a b"', '"_x$1"', '"1"', '"10"', '"__proto__"', '"é"', '"\\u00e9"', '"😀"', '"\\uD83D\\uDE00"', '""'),
  stringToken,
);

const numberToken = fc
  .tuple(
    fc.constantFrom('', '-'),
    fc.oneof(fc.constant('0'), fc.integer({ min: 1, max: 10 ** 9 }).map(String), fc.constantFrom('12345678901234567890', '9007199254740993')),
    fc.constantFrom('', '.0', '.50', '.125', '.000001'),
    fc.constantFrom('', 'e5', 'E+2', 'e-7', 'E0', 'e400', 'e-400'),
  )
  .map((parts) => parts.join(''));

const scalar: fc.Arbitrary<Written> = fc.oneof(
  stringToken.map((raw) => leaf(JsonKind.String, raw)),
  numberToken.map((raw) => leaf(JsonKind.Number, raw)),
  fc.constantFrom<[JsonKind, string]>([JsonKind.True, 'true'], [JsonKind.False, 'false'], [JsonKind.Null, 'null']).map(([kind, raw]) => leaf(kind, raw)),
);

function leaf(kind: JsonKind, raw: string): Written {
  return { kind, raw, key: null, members: [], start: -1, keyStart: -1 };
}

const { value: written } = fc.letrec<{ value: Written }>((tie) => ({
  value: fc.oneof({ depthSize: 'small', withCrossShrink: true }, scalar, tie('array') as fc.Arbitrary<Written>, tie('object') as fc.Arbitrary<Written>),
  array: fc.array(tie('value') as fc.Arbitrary<Written>, { maxLength: 5 }).map((members) => ({ ...leaf(JsonKind.Array, ''), members })),
  object: fc
    .array(fc.tuple(keyToken, tie('value') as fc.Arbitrary<Written>), { maxLength: 5 })
    .map((pairs) => ({ ...leaf(JsonKind.Object, ''), members: pairs.map(([key, member]) => ({ ...member, key })) })),
}));

/** Writes the document with whitespace taken from `spaces` in turn, recording every offset. */
function assemble(root: Written, spaces: string[]): { text: string; nodes: Written[] } {
  let text = '';
  let turn = 0;
  const gap = () => (text += spaces.length > 0 ? spaces[turn++ % spaces.length] : '');
  const nodes: Written[] = [];
  const write = (node: Written): Written => {
    const copy: Written = { ...node, members: [] };
    nodes.push(copy);
    if (node.key !== null) {
      copy.keyStart = text.length;
      text += node.key;
      gap();
      text += ':';
      gap();
    }
    copy.start = text.length;
    if (node.kind === JsonKind.Object || node.kind === JsonKind.Array) {
      text += node.kind === JsonKind.Object ? '{' : '[';
      node.members.forEach((member, i) => {
        gap();
        if (i > 0) {
          text += ',';
          gap();
        }
        copy.members.push(write(member));
      });
      gap();
      text += node.kind === JsonKind.Object ? '}' : ']';
      copy.raw = text.slice(copy.start);
    } else {
      text += node.raw;
    }
    return copy;
  };
  gap();
  write(root);
  gap();
  return { text, nodes };
}

const documents = fc.tuple(written, fc.array(space, { maxLength: 7 }), fc.boolean()).map(([root, spaces, mark]) => {
  const { text, nodes } = assemble(root, spaces);
  // A leading byte-order mark is skipped; every offset moves by one.
  if (mark) {
    for (const node of nodes) {
      node.start++;
      if (node.keyStart >= 0) node.keyStart++;
    }
  }
  const document = { text: mark ? `\ufeff${text}` : text, nodes };
  // A failure names the text alone; the nodes follow from it.
  return Object.assign(document, { [fc.toStringMethod]: () => JSON.stringify(document.text) });
});

/** The value the index describes, built the way JSON.parse builds one: a repeated key keeps its first place and its last value. */
function valueOf(index: JsonIndex, id: number): unknown {
  const { tree } = index;
  const children = () => {
    const ids: number[] = [];
    for (let child = tree.firstChild[id]; child >= 0; child = tree.nextSibling[child]) ids.push(child);
    return ids;
  };
  switch (tree.type[id]) {
    case JsonKind.Object: {
      const object: Record<string, unknown> = {};
      for (const child of children()) {
        Object.defineProperty(object, nodeKey(index, child)!, { value: valueOf(index, child), enumerable: true, writable: true, configurable: true });
      }
      return object;
    }
    case JsonKind.Array:
      return children().map((child) => valueOf(index, child));
    case JsonKind.String:
      // The search reads a string's content as a key's name is read.
      return keyName(index.text, tree.start[id], tree.end[id]);
    case JsonKind.Number:
      return Number(rawValue(index, id));
    default:
      return [true, false, null][tree.type[id] - JsonKind.True];
  }
}

function pathOf(nodes: Written[], parents: number[], id: number, positions: number[]): string {
  const steps: string[] = [];
  for (let node = id; parents[node] >= 0; node = parents[node]) {
    const key = nodes[node].key;
    if (key === null) steps.push(`[${positions[node]}]`);
    else {
      const name = JSON.parse(key) as string;
      steps.push(/^[A-Za-z_$][A-Za-z0-9_$]*$/.test(name) ? `.${name}` : `[${JSON.stringify(name)}]`);
    }
  }
  const path = steps.reverse().join('');
  return path.startsWith('.') ? path.slice(1) : path;
}

const noPauses = { now: () => 0, pause: async () => {} };

describe('the node index', () => {
  test('answers every question of the viewer as the written text and JSON.parse do', async () => {
    await checkAsyncProperty(
      fc.asyncProperty(documents, fc.constantFrom('a', 'é', '😀', '\n', '0', '5', 'e', 'true', 'nul', '"', '\\', 'ab'), async ({ text, nodes }, query) => {
        const index = indexOf(text);
        const { tree } = index;
        expect(tree.count).toBe(nodes.length);

        // What the text says of each node, in document order.
        const parents: number[] = [];
        const positions: number[] = [];
        const depths: number[] = [];
        const idOf = new Map(nodes.map((node, id) => [node, id]));
        nodes.forEach((node, id) => {
          if (id === 0) {
            parents[0] = -1;
            positions[0] = 0;
            depths[0] = 0;
          }
          node.members.forEach((member, i) => {
            const child = idOf.get(member)!;
            parents[child] = id;
            positions[child] = i;
            depths[child] = depths[id] + 1;
          });
        });
        const lineOf = (offset: number) => text.slice(0, offset).split('\n').length - 1;

        nodes.forEach((node, id) => {
          expect(tree.type[id]).toBe(node.kind);
          expect(rawValue(index, id)).toBe(node.raw);
          expect(tree.start[id]).toBe(node.start);
          expect(tree.keyStart[id]).toBe(node.keyStart);
          expect(node.key === null ? null : text.slice(tree.keyStart[id], tree.keyEnd[id])).toBe(node.key);
          expect(nodeKey(index, id)).toBe(node.key === null ? null : JSON.parse(node.key));
          expect([tree.parent[id], index.position[id], tree.depth[id]]).toEqual([parents[id], positions[id], depths[id]]);
          expect(tree.childCount[id]).toBe(node.members.length);
          expect(tree.firstChild[id]).toBe(node.members.length > 0 ? idOf.get(node.members[0])! : -1);
          const siblings = parents[id] >= 0 ? nodes[parents[id]].members : [];
          const next = siblings[positions[id] + 1];
          expect(tree.nextSibling[id]).toBe(next ? idOf.get(next)! : -1);
          expect(isContainer(tree, id)).toBe(node.kind === JsonKind.Object || node.kind === JsonKind.Array);
          expect(isArrayItem(tree, id)).toBe(parents[id] >= 0 && nodes[parents[id]].kind === JsonKind.Array);
          expect(nodeLine(index, id)).toBe(lineOf(node.keyStart >= 0 ? node.keyStart : node.start));
          expect(nodePath(index, id)).toBe(pathOf(nodes, parents, id, positions));
          // Go-to: an offset at a member's key or value start selects that member.
          expect(nodeAtOffset(index, node.keyStart >= 0 ? node.keyStart : node.start)).toBe(id);
          if (node.kind === JsonKind.String) expect(valueOf(index, id)).toBe(JSON.parse(node.raw));
          if (node.kind === JsonKind.Number) expect(valueOf(index, id)).toBe(JSON.parse(node.raw));
        });

        // The counts of the summary.
        expect(tree.objects).toBe(nodes.filter((node) => node.kind === JsonKind.Object).length);
        expect(tree.arrays).toBe(nodes.filter((node) => node.kind === JsonKind.Array).length);
        expect(tree.keys).toBe(nodes.filter((node) => node.key !== null).length);
        expect(tree.maxDepth).toBe(Math.max(...depths));

        // A member is a duplicate when an earlier member of its object has the same name.
        const duplicates: number[] = [];
        nodes.forEach((node) => {
          if (node.kind !== JsonKind.Object) return;
          const seen = new Set<string>();
          for (const member of node.members) {
            const name = JSON.parse(member.key!) as string;
            if (seen.has(name)) duplicates.push(idOf.get(member)!);
            seen.add(name);
          }
        });
        expect([...tree.duplicates].sort((a, b) => a - b)).toEqual(duplicates.sort((a, b) => a - b));

        // The whole value, key order and last-wins repeats included.
        expect(valueOf(index, 0)).toEqual(JSON.parse(text.replace(/^\ufeff/, '')));

        // Expanded whole, the rows are every node in document order.
        expect(Array.from(visibleRows(index, expandAll(index)))).toEqual(nodes.map((_, id) => id));

        // The search finds the nodes whose key, or whose scalar content, holds the query.
        const needle = query.toLowerCase();
        const expected = nodes.flatMap((node, id) => {
          const key = node.key !== null && (JSON.parse(node.key) as string).toLowerCase().includes(needle);
          const content = node.kind === JsonKind.String ? (JSON.parse(node.raw) as string) : node.raw;
          const scalar = node.kind !== JsonKind.Object && node.kind !== JsonKind.Array && content.toLowerCase().includes(needle);
          return key || scalar ? [id] : [];
        });
        expect(await searchJson(index, query, noPauses, () => false)).toEqual({ matches: expected, capped: false });
      }),
      1500,
    );
  });
});
