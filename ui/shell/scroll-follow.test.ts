import { beforeEach, expect, test } from 'vitest';
import { Document } from '../model/document.svelte';
import { TabStore } from '../model/tabs.svelte';
import type { EditorHandle } from '../editor/editor-handle';
import type { ReaderPane } from '../model/panes';
import { ScrollFollow } from './scroll-follow';
import { UiState } from './ui-state.svelte';

let now: number;
let frames: (() => void)[];
let ui: UiState;
let doc: Document;
let follow: ScrollFollow;
let readerLine: number;
let editorLine: number;
let moved: string[];

const runFrames = () => frames.splice(0).forEach((frame) => frame());

beforeEach(() => {
  now = 1000;
  frames = [];
  moved = [];
  readerLine = 10;
  editorLine = 20;
  const tabs = new TabStore();
  ui = new UiState(tabs);
  doc = Document.fromText('a.md', '');
  tabs.add(doc);
  ui.reader = { topLine: () => readerLine, scrollToLine: (line: number) => void moved.push(`reader ${line}`) } as unknown as ReaderPane;
  ui.editor = { topLine: () => editorLine, scrollToLine: (line: number) => void moved.push(`editor ${line}`) } as unknown as EditorHandle;
  follow = new ScrollFollow({ ui, activeDocument: () => tabs.active, now: () => now, nextFrame: (callback) => frames.push(callback) });
});

test('in split view the other pane follows on the next frame, once per frame', () => {
  ui.mode = 'split';
  follow.onScroll('reader');
  follow.onScroll('reader');
  expect(moved).toEqual([]);
  runFrames();
  expect(moved).toEqual(['editor 10']);
});

test('the follower’s echo is ignored for 150 ms, then it leads again', () => {
  ui.mode = 'split';
  follow.onScroll('editor');
  runFrames();
  expect(moved).toEqual(['reader 20']);
  for (let frame = 0; frame < 3; frame++) runFrames();
  now += 149;
  follow.onScroll('reader');
  runFrames();
  expect(moved).toEqual(['reader 20']);
  now += 1;
  follow.onScroll('reader');
  runFrames();
  expect(moved).toEqual(['reader 20', 'editor 10']);
});

test('on a busy machine the echo arrives late but in the next frames, and is still ignored', () => {
  ui.mode = 'split';
  follow.onScroll('editor');
  runFrames();
  for (let frame = 1; frame <= 3; frame++) {
    now += 400;
    follow.onScroll('reader');
    runFrames();
  }
  expect(moved).toEqual(['reader 20']);
  follow.onScroll('reader');
  runFrames();
  expect(moved).toEqual(['reader 20', 'editor 10']);
});

test('in edit mode the editor’s line is recorded once per frame and nothing follows', () => {
  ui.mode = 'edit';
  follow.onScroll('editor');
  follow.onScroll('editor');
  expect(frames.length).toBe(1);
  runFrames();
  expect([ui.position.topLine, doc.topLine, moved]).toEqual([20, 20, []]);
});

test('in read mode nothing follows', () => {
  follow.onScroll('reader');
  runFrames();
  expect(moved).toEqual([]);
});
