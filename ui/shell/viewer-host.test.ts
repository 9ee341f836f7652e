import { expect, test } from 'vitest';
import { TabStore } from '../model/tabs.svelte';
import { UiState } from './ui-state.svelte';
import { shellViewerHost } from './viewer-host';

test('a structured view’s notices, position and pane reach the shell', () => {
  const ui = new UiState(new TabStore());
  const host = shellViewerHost(ui);
  host.toast('Path copied.', 'success');
  host.topLine = 12;
  const pane = { topLine: () => 12, scrollToLine: () => undefined, scrollToId: () => undefined, progress: () => 0 };
  host.reader = pane as never;
  expect([ui.notices.toasts.map((toast) => toast.message), ui.position.topLine, ui.reader, host.mode]).toEqual([['Path copied.'], 12, pane, 'read']);
});

test('a tree’s position says which node it stands at, and a line alone puts it back to lines', () => {
  const ui = new UiState(new TabStore());
  const host = shellViewerHost(ui);
  host.movedInTree(7, ['xml-3', 'xml-1']);
  expect([ui.position.topLine, ui.position.mark]).toEqual([7, { within: ['xml-3', 'xml-1'] }]);
  host.topLine = 9;
  expect(ui.position.mark).toEqual({ line: 9 });
});
