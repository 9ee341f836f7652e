import { describe, expect, test } from 'vitest';
import type { OutlineEntry } from '../render/render-result';
import { xmlOutline } from '../viewers/xml/outline';
import { parseXml } from '../viewers/xml/parse';
import { buildXmlIndex } from '../viewers/xml/xml-index';
import { activeRowScroll, buildOutlineRows, rowKeyAction, visibleOutlineRows } from './outline-tree';

/** An outline from "level text" lines; ids are the texts in lower case. */
function outline(...lines: string[]): OutlineEntry[] {
  return lines.map((line, index) => {
    const [level, ...words] = line.split(' ');
    const text = words.join(' ');
    return { id: text.toLowerCase(), text, level: Number(level), line: index * 10, pseudo: false };
  });
}

const book = outline('1 Intro', '2 Setup', '3 Linux', '3 Windows', '2 Usage', '1 Appendix', '3 Glossary');

describe('the tree', () => {
  test.each([
    [
      'levels nest under the nearest smaller level',
      book,
      [
        ['Intro', 0, null, [], true],
        ['Setup', 1, 0, [0], true],
        ['Linux', 2, 1, [0, 1], false],
        ['Windows', 2, 1, [0, 1], false],
        ['Usage', 1, 0, [0], false],
        ['Appendix', 0, null, [], true],
        ['Glossary', 2, 5, [5], false],
      ],
    ],
    [
      'an outline starting at level 2 sits flush left',
      outline('2 One', '3 Two', '2 Three'),
      [
        ['One', 0, null, [], true],
        ['Two', 1, 0, [0], false],
        ['Three', 0, null, [], false],
      ],
    ],
    [
      'a deeper first entry is not anyone’s child',
      outline('3 Deep', '1 Top', '2 Under'),
      [
        ['Deep', 2, null, [], false],
        ['Top', 0, null, [], true],
        ['Under', 1, 1, [1], false],
      ],
    ],
    ['an empty outline', [], []],
  ])('%s', (_name, entries, expected) => {
    const rows = buildOutlineRows(entries);
    expect(rows.map((row) => [row.entry.text, row.depth, row.parent, row.ancestors, row.hasChildren])).toEqual(expected);
    expect(rows.map((row) => row.index)).toEqual(entries.map((_entry, index) => index));
  });
});

describe('visible rows', () => {
  const rows = buildOutlineRows(book);
  test.each([
    ['nothing folded', [], '', ['Intro', 'Setup', 'Linux', 'Windows', 'Usage', 'Appendix', 'Glossary']],
    ['a folded row hides its descendants', ['setup'], '', ['Intro', 'Setup', 'Usage', 'Appendix', 'Glossary']],
    ['folding the top hides everything below it', ['intro', 'setup'], '', ['Intro', 'Appendix', 'Glossary']],
    ['a filter shows hits with their ancestors as context', [], 'windows', ['(Intro)', '(Setup)', 'Windows']],
    ['a filter ignores folding', ['intro', 'setup'], 'WIN', ['(Intro)', '(Setup)', 'Windows']],
    ['a hit that is also an ancestor of a hit is a hit', [], 'in', ['Intro', '(Setup)', 'Linux', 'Windows']],
    ['a filter of spaces is no filter', ['appendix'], '   ', ['Intro', 'Setup', 'Linux', 'Windows', 'Usage', 'Appendix']],
    ['a filter that matches nothing', [], 'zebra', []],
  ])('%s', (_name, collapsed, filter, expected) => {
    const visible = visibleOutlineRows(rows, new Set(collapsed), filter);
    expect(visible.map(({ row, context }) => (context ? `(${row.entry.text})` : row.entry.text))).toEqual(expected);
  });

  test('a filter matches the attribute in an XML outline label', () => {
    const text = '<mime-info><mime-type type="application/pdf"/><mime-type type="image/png"/></mime-info>';
    const parsed = parseXml(text);
    if (!parsed.ok) throw new Error(parsed.error.message);
    const xmlRows = buildOutlineRows(xmlOutline(buildXmlIndex(text, parsed.tree)));
    const visible = visibleOutlineRows(xmlRows, new Set(), 'pdf');
    expect(visible.map(({ row }) => row.entry.text)).toEqual(['mime-type (type="application/pdf")']);
  });
});

describe('row keys', () => {
  const rows = buildOutlineRows(book);
  const all = visibleOutlineRows(rows, new Set(), '');
  const folded = new Set(['setup']);
  const withFold = visibleOutlineRows(rows, folded, '');
  const filtered = visibleOutlineRows(rows, new Set(), 'windows');
  const topFolded = visibleOutlineRows(rows, new Set(['setup', 'appendix']), '');
  test.each([
    ['Down moves to the next row', 'ArrowDown', all, 0, new Set<string>(), false, { kind: 'focus', position: 1 }],
    ['Down stops at the last row', 'ArrowDown', all, 6, new Set<string>(), false, null],
    ['Up moves to the previous row', 'ArrowUp', all, 3, new Set<string>(), false, { kind: 'focus', position: 2 }],
    ['Up from the first row goes to the filter', 'ArrowUp', all, 0, new Set<string>(), false, { kind: 'filter' }],
    ['Home goes to the first row', 'Home', all, 4, new Set<string>(), false, { kind: 'focus', position: 0 }],
    ['End goes to the last visible row', 'End', withFold, 0, folded, false, { kind: 'focus', position: 4 }],
    ['Right unfolds a folded row', 'ArrowRight', withFold, 1, folded, false, { kind: 'unfold', id: 'setup' }],
    ['Right on an open row moves down', 'ArrowRight', all, 1, new Set<string>(), false, { kind: 'focus', position: 2 }],
    ['Right on a leaf does nothing', 'ArrowRight', all, 2, new Set<string>(), false, null],
    ['Left folds an open row', 'ArrowLeft', all, 1, new Set<string>(), false, { kind: 'fold', id: 'setup' }],
    ['Left on a folded row goes to its parent', 'ArrowLeft', withFold, 1, folded, false, { kind: 'focus', position: 0 }],
    ['Left on a leaf goes to its parent', 'ArrowLeft', all, 3, new Set<string>(), false, { kind: 'focus', position: 1 }],
    ['Left on a folded top row does nothing', 'ArrowLeft', topFolded, 3, new Set(['setup', 'appendix']), false, null],
    ['while filtering nothing folds: Left goes to the parent', 'ArrowLeft', filtered, 1, new Set<string>(), true, { kind: 'focus', position: 0 }],
    ['while filtering nothing unfolds: Right does nothing', 'ArrowRight', filtered, 0, new Set<string>(), true, null],
    ['other keys do nothing', 'a', all, 0, new Set<string>(), false, null],
  ] as const)('%s', (_name, key, visible, position, collapsed, filtering, expected) => {
    expect(rowKeyAction(key, visible, position, collapsed, filtering)).toEqual(expected);
  });
});

describe('keeping the active row in view', () => {
  const tree = { top: 100, bottom: 400, scrollTop: 50 };
  test.each([
    ['a row well inside stays', { top: 200, bottom: 220 }, tree, false, 0],
    ['a row just inside both margins stays', { top: 108, bottom: 392 }, tree, false, 0],
    ['a row too close to the top moves a third down', { top: 105, bottom: 125 }, tree, false, 5 - 100],
    ['a row below the tree moves up to a third', { top: 500, bottom: 520 }, tree, false, 400 - 100],
    ['the first row at the top of an unscrolled tree stays', { top: 100, bottom: 120 }, { ...tree, scrollTop: 0 }, true, 0],
    ['the first row of a tree scrolled away comes back', { top: -20, bottom: 0 }, tree, true, -120 - 100],
  ])('%s', (_name, row, box, first, expected) => {
    expect(activeRowScroll(row, box, first)).toBe(expected);
  });
});
