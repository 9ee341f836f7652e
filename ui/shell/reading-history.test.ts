import { beforeEach, describe, expect, test } from 'vitest';
import type { EditorHandle } from '../editor/editor-handle';
import { Document } from '../model/document.svelte';
import type { ViewMode } from '../model/document.svelte';
import type { ReaderPane } from '../model/panes';
import { TabStore } from '../model/tabs.svelte';
import { UiState } from './ui-state.svelte';

/** A pane that stands wherever it was last sent, and notes where that was. */
function fakePane(name: string, moves: string[]) {
  let line = 0;
  return {
    topLine: () => line,
    scrollToLine: (to: number) => {
      line = to;
      moves.push(`${name} ${to}`);
    },
    scrollTo: (to: number) => {
      line = to;
    },
  };
}

let tabs: TabStore;
let ui: UiState;
let moves: string[];
let reader: ReturnType<typeof fakePane>;
let editor: ReturnType<typeof fakePane>;

beforeEach(() => {
  tabs = new TabStore();
  ui = new UiState(tabs);
  moves = [];
  reader = fakePane('reader', moves);
  editor = fakePane('editor', moves);
  ui.reader = reader as unknown as ReaderPane;
  ui.editor = editor as unknown as EditorHandle;
});

function open(name: string): Document {
  const doc = Document.fromText(name, '# A\n');
  tabs.add(doc);
  return doc;
}

describe('the reading history', () => {
  test('with no document open there is nowhere to go', () => {
    ui.history.jumped();
    expect([ui.history.canGoBack, ui.history.canGoForward, ui.history.back(), ui.history.forward()]).toEqual([false, false, false, false]);
  });

  test('back returns the reader to where it jumped from, forward to where back left', () => {
    open('a.md');
    reader.scrollTo(12.5);
    ui.history.jumped();
    reader.scrollTo(200);
    expect([ui.history.canGoBack, ui.history.canGoForward]).toEqual([true, false]);
    expect(ui.history.back()).toBe(true);
    expect([ui.history.canGoBack, ui.history.canGoForward]).toEqual([false, true]);
    expect(ui.history.forward()).toBe(true);
    expect(moves).toEqual(['reader 12.5', 'reader 200']);
  });

  test.each<[ViewMode, string[]]>([
    ['read', ['reader 30']],
    ['split', ['reader 30', 'editor 30']],
    ['edit', ['editor 30']],
  ])('in %s mode a step moves the visible panes', (mode, expected) => {
    open('a.md');
    ui.mode = mode;
    const primary = mode === 'edit' ? editor : reader;
    primary.scrollTo(30);
    ui.history.jumped();
    primary.scrollTo(90);
    ui.history.back();
    expect(moves).toEqual(expected);
  });

  test('each tab keeps its own trail', () => {
    const first = open('a.md');
    reader.scrollTo(5);
    ui.history.jumped();
    reader.scrollTo(50);
    const second = open('b.md');
    expect(ui.history.canGoBack).toBe(false);
    reader.scrollTo(7);
    ui.history.jumped();
    reader.scrollTo(70);
    tabs.activate(first.id);
    ui.history.back();
    tabs.activate(second.id);
    ui.history.back();
    expect(moves).toEqual(['reader 5', 'reader 7']);
  });

  test('a closed tab’s trail goes with it', () => {
    const first = open('a.md');
    reader.scrollTo(5);
    ui.history.jumped();
    reader.scrollTo(50);
    tabs.remove(first.id);
    open('b.md');
    ui.history.jumped();
    tabs.add(first);
    expect(ui.history.canGoBack).toBe(false);
  });

  test('without a pane on screen nothing is kept', () => {
    open('a.md');
    ui.reader = null;
    ui.editor = null;
    ui.history.jumped();
    ui.reader = reader as unknown as ReaderPane;
    expect(ui.history.canGoBack).toBe(false);
  });
});
