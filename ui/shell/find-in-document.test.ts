import { afterEach, expect, test, vi } from 'vitest';
import type { EditorHandle } from '../editor/editor-handle';
import type { ReaderPane } from '../model/panes';
import type { ViewMode } from '../model/document.svelte';
import { findInDocument } from './find-in-document';

afterEach(() => {
  document.body.innerHTML = '';
});

function panes(mode: ViewMode, { editor = true, readerFind = false, searchField = false } = {}) {
  const pane = document.body.appendChild(document.createElement('section'));
  pane.className = 'pane reader-pane';
  const view = pane.appendChild(document.createElement('div'));
  const field = pane.appendChild(document.createElement('input'));
  field.type = searchField ? 'search' : 'text';
  const openSearch = vi.fn(() => true);
  const show = vi.fn();
  const ui = {
    mode,
    editor: editor ? ({ openSearch } as unknown as EditorHandle) : null,
    reader: { element: () => view } as unknown as ReaderPane,
    readerFind: readerFind ? { show } : null,
  };
  return { ui, openSearch, show, field };
}

test.each([
  ['in edit mode, the editor’s search', 'edit', { readerFind: true }, 'editor'],
  ['in edit mode while the editor loads, nothing', 'edit', { editor: false }, null],
  ['in read mode, the reader’s find bar', 'read', { readerFind: true }, 'reader'],
  ['in split mode, the reader’s find bar', 'split', { readerFind: true }, 'reader'],
  ['in a structured view, its search field', 'read', { searchField: true }, 'field'],
  ['in a view without a search, nothing', 'read', {}, null],
] as const)('%s', (_name, mode, options, opened) => {
  const { ui, openSearch, show, field } = panes(mode, options);
  expect(findInDocument(ui)).toBe(opened !== null);
  const seen = openSearch.mock.calls.length ? 'editor' : show.mock.calls.length ? 'reader' : document.activeElement === field ? 'field' : null;
  expect(seen).toBe(opened);
});
