import { beforeEach, describe, expect, test } from 'vitest';
import { Document, MARKDOWN_RENDER_LIMIT } from '../model/document.svelte';
import { Commands } from './command-table';
import { fakeCommandContext } from './fake-context';

let fake: ReturnType<typeof fakeCommandContext>;
let commands: Commands;

beforeEach(() => {
  fake = fakeCommandContext();
  commands = new Commands(fake.context);
});

function open(...names: string[]): Document[] {
  const docs = names.map((name) => Document.fromText(name, '# Hello\n'));
  for (const doc of docs) fake.tabs.add(doc);
  return docs;
}

test('the table lists every command once, in its order', () => {
  expect(commands.table.map((command) => command.id)).toEqual([
    'file.open',
    'file.new',
    'file.save',
    'file.saveAs',
    'file.exportHtml',
    'file.print',
    'file.close',
    'file.saveAll',
    'tab.next',
    'tab.prev',
    'tab.reopen',
    'tab.closeOthers',
    'tab.closeSaved',
    'view.read',
    'view.edit',
    'view.split',
    'view.outline',
    'view.back',
    'view.forward',
    'view.find',
    'view.follow',
    'view.settings',
    'read.bigger',
    'read.smaller',
    'theme.system',
    'theme.light',
    'theme.dark',
    'theme.sepia',
    'read.font',
    'read.bold',
    'help.shortcuts',
    'help.sample',
    'help.about',
  ]);
  expect(commands.get('theme.system').label).toBe('Theme: Match system');
});

test('an unknown id is a programming error', () => {
  expect(() => commands.get('file.explode')).toThrow('Unknown command file.explode');
  expect(() => commands.get('tab.jump.10')).toThrow('Unknown command tab.jump.10');
});

describe('enabled checks', () => {
  const ids = ['file.open', 'file.save', 'file.exportHtml', 'file.print', 'file.saveAll', 'tab.next', 'tab.closeOthers', 'tab.jump.1', 'view.find'];
  test.each([
    ['nothing open', [], false, [true, false, false, false, false, false, false, false, false]],
    ['one Markdown document', ['a.md'], false, [true, true, true, true, false, false, false, true, true]],
    ['one JSON document', ['a.json'], false, [true, true, false, false, false, false, false, true, true]],
    ['two documents, one dirty', ['a.xml', 'b.md'], true, [true, true, true, true, true, true, true, true, true]],
  ] as const)('%s', (_name, names, dirty, expected) => {
    const docs = open(...names);
    if (dirty) docs[0].setTextFromEditor('changed');
    expect(ids.map((id) => commands.isEnabled(id))).toEqual(expected);
  });
});

test('a Markdown document too large to render can be read and saved, not edited, exported or printed', () => {
  fake.tabs.add(Document.fromText('huge.md', 'x'.repeat(MARKDOWN_RENDER_LIMIT + 1)));
  const ids = ['view.read', 'view.edit', 'view.split', 'file.save', 'file.saveAs', 'file.exportHtml', 'file.print'];
  expect(ids.map((id) => commands.isEnabled(id))).toEqual([true, false, false, true, true, false, false]);
});

test('following the end is offered for a document read from a file only', async () => {
  open('untitled.md');
  expect(commands.isEnabled('view.follow')).toBe(false);
  const ref = { id: 'path:/logs/run.log', name: 'run.log', native: '/logs/run.log', writable: true };
  fake.tabs.add(await Document.fromOpened({ ref, bytes: new Uint8Array(), version: { modified: 1, size: 0, identity: null } }));
  expect(commands.run('view.follow')).toBe(true);
  expect(fake.calls).toEqual(['toggleFollow']);
});

test.each([
  ['nowhere to go', false, false, []],
  ['only back', true, false, ['back']],
  ['both ways', true, true, ['back', 'forward']],
] as const)('back and forward with %s run only where there is somewhere to go', (_name, back, forward, calls) => {
  fake.history.canGoBack = back;
  fake.history.canGoForward = forward;
  expect([commands.isEnabled('view.back'), commands.isEnabled('view.forward')]).toEqual([back, forward]);
  commands.run('view.back');
  commands.run('view.forward');
  expect(fake.calls).toEqual(calls);
});

test('a disabled command does not run and says so', () => {
  expect(commands.run('file.save')).toBe(false);
  expect(fake.calls).toEqual([]);
  open('a.md');
  expect(commands.run('file.save')).toBe(true);
  expect(fake.calls).toEqual(['saveDocument']);
});

describe('tab jumps', () => {
  test.each([
    ['1 goes to the first tab', 1, 'activate a.md'],
    ['3 goes to the third tab', 3, 'activate c.md'],
    ['5 with three tabs does nothing', 5, null],
    ['9 goes to the last tab', 9, 'activate c.md'],
  ] as const)('%s', (_name, n, call) => {
    open('a.md', 'b.md', 'c.md');
    fake.tabs.activate(fake.tabs.documents[1].id);
    expect(commands.run(`tab.jump.${n}`)).toBe(call !== null);
    expect(fake.calls).toEqual(call ? [call] : []);
  });

  test('are labelled and grouped apart from the table', () => {
    expect(commands.get('tab.jump.4')).toMatchObject({ label: 'Go to tab 4', group: 'View' });
    expect(commands.table.some((command) => command.id.startsWith('tab.jump'))).toBe(false);
  });
});

test.each([
  ['tab.next from the last wraps to the first', 'tab.next', 'activate a.md'],
  ['tab.prev from the first wraps to the last', 'tab.prev', 'activate b.md'],
])('%s', (_name, id, call) => {
  const [a, b] = open('a.md', 'b.md');
  fake.tabs.activate((id === 'tab.next' ? b : a).id);
  commands.run(id);
  expect(fake.calls).toEqual([call]);
});

test('close other tabs keeps the active document', () => {
  open('a.md', 'b.md');
  commands.run('tab.closeOthers');
  expect(fake.calls).toEqual(['closeOtherTabs b.md']);
});

describe('reading commands write the settings', () => {
  test.each([
    ['theme.dark', { theme: 'dark' }],
    ['theme.sepia', { theme: 'sepia' }],
    ['read.font', { font: 'serif' }],
    ['read.bold', { boldAsHeadings: true }],
  ] as const)('%s', (id, expected) => {
    commands.run(id);
    expect(fake.settings()).toMatchObject(expected);
  });

  test('font and bold flip back on a second run', () => {
    for (const id of ['read.font', 'read.bold', 'read.font', 'read.bold']) commands.run(id);
    expect(fake.settings()).toMatchObject({ font: 'sans', boldAsHeadings: false });
  });

  test.each([
    ['read.bigger', 'changeTextSize 1'],
    ['read.smaller', 'changeTextSize -1'],
  ])('%s changes the text size', (id, call) => {
    commands.run(id);
    expect(fake.calls).toEqual([call]);
  });
});
