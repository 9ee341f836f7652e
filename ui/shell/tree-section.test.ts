import { describe, expect, test } from 'vitest';
import type { OutlineEntry } from '../render/render-result';
import { currentSection } from './bar-texts';
import { visibleRows } from '../viewers/json/expansion';
import { jsonOutline, jsonOutlineId, nodeOfOutlineId } from '../viewers/json/outline';
import { indexOf } from '../viewers/json/test-index';
import { centredScrollTop } from '../viewers/virtual-window';
import { xmlTreeRules } from '../viewers/xml/expansion';
import { xmlOutline, xmlOutlineId } from '../viewers/xml/outline';
import { nodeStarting, xmlIndexOf } from '../viewers/xml/test-index';
import { visibleRows as treeRows } from '../viewers/tree-expansion';
import { nodeInView, outlineIdsUp } from '../viewers/tree-place';

const ROW = 24;
const HEIGHT = 600;

/** The outline entry a tree shows as current, scrolled to `contentTop` with `selected` chosen. */
function current(
  tree: { parent: Int32Array },
  rows: Uint32Array,
  outline: readonly OutlineEntry[],
  outlineId: (id: number) => string,
  contentTop: number,
  selected: number,
): string | null {
  const node = nodeInView(rows, { contentTop, height: HEIGHT, rowHeight: ROW }, selected >= 0 ? rows.indexOf(selected) : -1);
  return currentSection(outline, { within: outlineIdsUp(tree.parent, node, outlineId) })?.text ?? null;
}

describe('the outline entry a JSON tree is at', () => {
  // A lock file: the packages open, one row each, so a centred row has dozens of packages above it.
  const names = Array.from({ length: 80 }, (_, i) => `node_modules/p${String(i).padStart(2, '0')}`);
  const packages = Object.fromEntries(names.map((name) => [name, { version: '1.0.0', license: 'MIT' }]));
  const index = indexOf(JSON.stringify({ name: 'nivra', lockfileVersion: 3, packages }, null, 2));
  // Rows: the root, name, lockfileVersion, packages, then one per package.
  const PACKAGES_ROW = 3;
  const outline = jsonOutline(index);
  const packagesNode = nodeOfOutlineId(index, outline.find((entry) => entry.text === 'packages')!.id)!;
  const rows = visibleRows(index, new Set([0, packagesNode]));
  const packageRow = (n: number) => PACKAGES_ROW + 1 + n;
  const centred = (row: number) => centredScrollTop(row, ROW, HEIGHT);

  test.each([
    ['a package chosen and centred is current, not the row at the top', packageRow(30), centred(packageRow(30)), 'node_modules/p30'],
    ['the selection scrolled out of view leaves the top row current', packageRow(30), 0, null],
    ['the top row is current while the selection is above the view', packageRow(5), packageRow(16) * ROW, 'node_modules/p16'],
    ['a package past the outline’s 50 is in its listed parent’s section', packageRow(70), centred(packageRow(70)), 'packages'],
    ['with nothing selected, the top row', -1, PACKAGES_ROW * ROW, 'packages'],
  ])('%s', (_name, row, contentTop, expected) => {
    expect(current(index.tree, rows, outline, jsonOutlineId, contentTop, row >= 0 ? rows[row] : -1)).toBe(expected);
  });
});

describe('the outline entry an XML tree is at', () => {
  // More children than the outline lists: the last ones have no entry of their own.
  const types = Array.from({ length: 520 }, (_, i) => `<mime-type type="t/${i}"><comment>c</comment></mime-type>`);
  const index = xmlIndexOf(`<mime-info>\n${types.join('\n')}\n</mime-info>\n`);
  const root = nodeStarting(index, '<mime-info');
  const rows = treeRows(xmlTreeRules, index.tree, new Set([root]));
  const outline = xmlOutline(index);

  test.each([
    ['a listed element chosen and centred', 't/494', 'mime-type (type="t/494")'],
    ['an element past the outline’s 500 is in no listed sibling’s section', 't/510', null],
  ])('%s', (_name, type, expected) => {
    const id = nodeStarting(index, `<mime-type type="${type}"`);
    expect(current(index.tree, rows, outline, xmlOutlineId, centredScrollTop(rows.indexOf(id), ROW, HEIGHT), id)).toBe(expected);
  });
});
