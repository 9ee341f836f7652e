import { describe, expect, test } from 'vitest';
import { Document } from '../model/document.svelte';
import { Commands } from './command-table';
import { fakeCommandContext } from './fake-context';
import { filterEntries, headingsOf, MATCH_LIMIT, movedSelection, paletteEntries, UNFILTERED_LIMIT, type PaletteEntry, type PaletteSection } from './palette-entries';

const SECTIONS: PaletteSection[] = [
  { id: 'intro', text: 'Introduction', level: 2, line: 0 },
  { id: 'setup', text: 'Setting up', level: 3, line: 4 },
  { id: 'linux', text: 'On Linux', level: 4, line: 8 },
  { id: 'usage', text: 'Usage', level: 2, line: 12 },
];

function entriesFor(options: { name?: string; dirty?: boolean; sections?: PaletteSection[]; recent?: { id: string; name: string }[]; activeFileId?: string | null }) {
  const fake = fakeCommandContext();
  const commands = new Commands(fake.context);
  const ran: string[] = [];
  if (options.name) {
    const doc = Document.fromText(options.name, 'text');
    fake.tabs.add(doc);
    if (options.dirty) doc.setTextFromEditor('changed');
  }
  const entries = paletteEntries({
    sections: options.sections ?? [],
    commands: commands.table.filter((command) => command.enabled?.() ?? true),
    recent: options.recent ?? [],
    activeFileId: options.activeFileId ?? null,
    jump: (section) => ran.push(`jump ${section.id}`),
    runCommand: (id) => ran.push(`run ${id}`),
    openRecent: (id) => ran.push(`open ${id}`),
  });
  return { entries, ran };
}

const labels = (list: readonly PaletteEntry[]) => list.map((entry) => entry.label);

test('with a dirty Markdown document, "> save" lists the saving commands best first', () => {
  const { entries } = entriesFor({ name: 'notes.md', dirty: true });
  expect(labels(filterEntries(entries, '> save'))).toEqual(['Save', 'Save as…', 'Save all', 'Close saved tabs', 'Print or save as PDF']);
});

test('"#" alone lists every section, indented below the top level', () => {
  const { entries } = entriesFor({ name: 'notes.md', sections: SECTIONS });
  const list = filterEntries(entries, '#');
  expect(list.map((entry) => [entry.label, entry.depth])).toEqual([
    ['Introduction', 0],
    ['Setting up', 1],
    ['On Linux', 2],
    ['Usage', 0],
  ]);
});

test('"#" with a name finds the section and drops the indentation', () => {
  const { entries, ran } = entriesFor({ name: 'notes.md', sections: SECTIONS });
  const list = filterEntries(entries, '# linux');
  expect(list.map((entry) => [entry.label, entry.depth])).toEqual([['On Linux', 0]]);
  list[0].run();
  expect(ran).toEqual(['jump linux']);
});

test('a query searches every group, and ">" keeps sections out', () => {
  const { entries } = entriesFor({ name: 'notes.md', sections: [{ id: 's', text: 'Save points', level: 1, line: 0 }] });
  expect(filterEntries(entries, 'save points').map((entry) => entry.group)).toEqual(['Sections']);
  expect(filterEntries(entries, '> save points')).toEqual([]);
});

describe('enabled commands only', () => {
  test.each([
    ['a Markdown document', 'notes.md', true],
    ['a JSON document', 'data.json', false],
  ])('with %s, export and print are offered: %s', (_name, file, offered) => {
    const shown = labels(entriesFor({ name: file }).entries);
    expect(shown.includes('Export as HTML')).toBe(offered);
    expect(shown.includes('Print or save as PDF')).toBe(offered);
  });
});

test('entries come as sections, commands, then recent files, the active file left out', () => {
  const { entries, ran } = entriesFor({
    name: 'notes.md',
    sections: SECTIONS.slice(0, 1),
    recent: [
      { id: 'a', name: 'a.md' },
      { id: 'self', name: 'notes.md' },
    ],
    activeFileId: 'self',
  });
  const groups = entries.map((entry) => entry.group);
  expect(groups[0]).toBe('Sections');
  expect(groups.at(-1)).toBe('Recent files');
  expect(entries.filter((entry) => entry.group === 'Recent files').map((entry) => entry.label)).toEqual(['a.md']);
  const first = entries.find((entry) => entry.group === 'Commands')!;
  expect(first).toMatchObject({ label: 'Open file…', icon: 'folder-open', shortcut: 'Ctrl+O' });
  expect(entries.find((entry) => entry.label === 'Next tab')).toBeUndefined();
  expect(entries.find((entry) => entry.label === 'Reopen closed tab')?.icon).toBe('command');
  first.run();
  entries.at(-1)!.run();
  expect(ran).toEqual(['run file.open', 'open a']);
});

describe('limits', () => {
  const many: PaletteSection[] = Array.from({ length: 300 }, (_, index) => ({ id: `s${index}`, text: `Step ${index}`, level: 1, line: index }));
  test.each([
    ['an empty input lists the first entries', '', UNFILTERED_LIMIT],
    ['a query keeps the best matches', 'step', MATCH_LIMIT],
  ])('%s', (_name, input, count) => {
    const { entries } = entriesFor({ name: 'notes.md', sections: many });
    expect(filterEntries(entries, input)).toHaveLength(count);
  });

  test('200,000 headings are listed, indented below the top level', () => {
    const headings = Array.from({ length: 200_000 }, (_, index) => ({ id: `h${index}`, text: `Heading ${index}`, level: 2 + (index % 2), line: index }));
    const sections = entriesFor({ name: 'notes.md', sections: headings }).entries.filter((entry) => entry.group === 'Sections');
    expect(sections).toHaveLength(200_000);
    expect(sections.slice(0, 2).map((entry) => entry.depth)).toEqual([0, 1]);
  });
});

test('a heading goes above each change of group', () => {
  const { entries } = entriesFor({ name: 'notes.md', sections: SECTIONS.slice(0, 2), recent: [{ id: 'a', name: 'a.md' }] });
  const headings = headingsOf(entries).filter((heading) => heading !== null);
  expect(headings).toEqual(['Sections', 'Commands', 'Recent files']);
});

test.each([
  ['Down moves on', 'ArrowDown', 3, 10, 4],
  ['Down wraps to the first', 'ArrowDown', 9, 10, 0],
  ['Up wraps to the last', 'ArrowUp', 0, 10, 9],
  ['Page Down moves by 8', 'PageDown', 1, 20, 9],
  ['Page Down stops at the end', 'PageDown', 5, 10, 9],
  ['Page Up stops at the start', 'PageUp', 5, 10, 0],
  ['other keys do not move it', 'Home', 5, 10, null],
  ['an empty list has no selection', 'ArrowDown', 0, 0, null],
])('%s', (_name, keyName, selected, count, expected) => {
  expect(movedSelection(keyName, selected, count)).toBe(expected);
});
