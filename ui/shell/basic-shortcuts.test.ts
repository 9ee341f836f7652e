import { expect, test } from 'vitest';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Lifecycle } from '../lifecycle/lifecycle';
import { Document, type ViewMode } from '../model/document.svelte';
import { TabStore } from '../model/tabs.svelte';
import { basicShortcuts } from './basic-shortcuts';
import { UiState } from './ui-state.svelte';

function setup(mode: ViewMode, withDocument = true) {
  const tabs = new TabStore();
  const ui = new UiState(tabs);
  if (withDocument) tabs.add(Document.fromText('a.md', ''));
  ui.mode = mode;
  const calls: string[] = [];
  const record = (name: string) => (arg?: unknown) => void calls.push(arg === undefined ? name : `${name} ${arg}`);
  const lifecycle = {
    openFromDialog: record('open'),
    newDocument: record('new'),
    saveDocument: record('save'),
    saveDocumentAs: record('save as'),
    printDocument: record('print'),
    closeTab: record('close'),
    setMode: record('mode'),
  } as unknown as Lifecycle;
  return { resolve: basicShortcuts(lifecycle, tabs, ui, record('contents')), calls };
}

test.each([
  ['Ctrl+O', { key: 'o', ctrlKey: true }, 'read', 'open'],
  ['Ctrl+N', { key: 'n', ctrlKey: true }, 'read', 'new'],
  ['Ctrl+S', { key: 's', ctrlKey: true }, 'read', 'save'],
  ['the command key with S', { key: 's', metaKey: true }, 'read', 'save'],
  ['Ctrl+Shift+S', { key: 'S', ctrlKey: true, shiftKey: true }, 'read', 'save as'],
  ['Ctrl+P', { key: 'p', ctrlKey: true }, 'read', 'print'],
  ['Ctrl+W', { key: 'w', ctrlKey: true }, 'read', 'close'],
  ['Ctrl+E in read mode', { key: 'e', ctrlKey: true }, 'read', 'mode edit'],
  ['Ctrl+E in edit mode', { key: 'e', ctrlKey: true }, 'edit', 'mode read'],
  ['Ctrl+E in split mode', { key: 'e', ctrlKey: true }, 'split', 'mode read'],
  ['Ctrl+Shift+E', { key: 'E', ctrlKey: true, shiftKey: true }, 'read', 'mode split'],
  ['Alt+O', { key: 'o', code: 'KeyO', altKey: true }, 'read', 'contents'],
  ['Alt+O where the layout gives another character', { key: 'ø', code: 'KeyO', altKey: true }, 'edit', 'contents'],
] as const)('%s', (_name, init, mode, expected) => {
  const { resolve, calls } = setup(mode);
  const action = resolve(new KeyboardEvent('keydown', init));
  expect(action?.enabled?.() ?? true).toBe(true);
  action!.run();
  expect(calls).toEqual([expected]);
});

test.each([
  ['Ctrl+Alt+S', { key: 's', ctrlKey: true, altKey: true }],
  ['Ctrl+Shift+W', { key: 'W', ctrlKey: true, shiftKey: true }],
  ['S alone', { key: 's' }],
  ['Ctrl+F', { key: 'f', ctrlKey: true }],
  ['Ctrl+Alt+O', { key: 'o', code: 'KeyO', ctrlKey: true, altKey: true }],
  ['Alt+Shift+O', { key: 'O', code: 'KeyO', altKey: true, shiftKey: true }],
  ['Alt with another key that gives o', { key: 'o', code: 'KeyP', altKey: true }],
])('%s maps to nothing', (_name, init) => {
  expect(setup('read').resolve(new KeyboardEvent('keydown', init))).toBeNull();
});

test('document shortcuts are disabled while no document is open', () => {
  const { resolve } = setup('read', false);
  expect(resolve(new KeyboardEvent('keydown', { key: 's', ctrlKey: true }))?.enabled?.()).toBe(false);
  expect(resolve(new KeyboardEvent('keydown', { key: 'o', code: 'KeyO', altKey: true }))?.enabled?.()).toBe(false);
  expect(resolve(new KeyboardEvent('keydown', { key: 'o', ctrlKey: true }))?.enabled).toBeUndefined();
});

test('Ctrl+P is left to the web view unless a Markdown document is active', () => {
  const tabs = new TabStore();
  tabs.add(Document.fromText('data.json', '{}'));
  const resolve = basicShortcuts({} as Lifecycle, tabs, new UiState(tabs), () => undefined);
  expect(resolve(new KeyboardEvent('keydown', { key: 'p', ctrlKey: true }))?.enabled?.()).toBe(false);
});

// The command palette binds its own key when it opens; the sample points to it by design.
const PALETTE_KEY = 'Ctrl+K';

test('every shortcut the sample document names is bound', () => {
  const sample = readFileSync(join(__dirname, '../lifecycle/sample/welcome.md'), 'utf8');
  const named = [...sample.matchAll(/(?:<kbd>(?:Ctrl|Shift|Alt)<\/kbd>\+)+<kbd>[^<]+<\/kbd>|\b(?:Ctrl|Alt)\+(?:Shift\+)?\w\b/g)].map((match) =>
    match[0].replace(/<\/?kbd>/g, ''),
  );
  expect(named.length).toBeGreaterThan(3);
  const { resolve } = setup('read');
  const unbound = named.filter((combo) => combo !== PALETTE_KEY).filter((combo) => {
    const keys = combo.split('+');
    const key = keys.at(-1)!;
    const event = new KeyboardEvent('keydown', {
      key: key.toLowerCase(),
      code: /^[A-Z]$/.test(key) ? `Key${key}` : '',
      ctrlKey: keys.includes('Ctrl'),
      shiftKey: keys.includes('Shift'),
      altKey: keys.includes('Alt'),
    });
    return resolve(event) === null;
  });
  expect(unbound).toEqual([]);
});
