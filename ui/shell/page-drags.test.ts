import { afterEach, beforeEach, expect, test } from 'vitest';
import { TabStore } from '../model/tabs.svelte';
import { watchPageDrags } from './page-drags';
import { UiState } from './ui-state.svelte';

let ui: UiState;
let dropped: string[][];
let stop: () => void;

beforeEach(() => {
  ui = new UiState(new TabStore());
  dropped = [];
  stop = watchPageDrags(window, ui, (files) => dropped.push(files.map((file) => file.name)));
});
afterEach(() => stop());

// jsdom has no DataTransfer; a drag event carries whatever stands in for it.
function drag(type: string, names: string[] | null): Event {
  const event = new Event(type, { bubbles: true, cancelable: true });
  const files = (names ?? []).map((name) => new File(['x'], name));
  Object.defineProperty(event, 'dataTransfer', {
    value: { types: names ? ['Files'] : ['text/plain'], files, dropEffect: 'none' },
  });
  document.body.dispatchEvent(event);
  return event;
}

test('the overlay stays up until the drag has left every element it entered', () => {
  drag('dragenter', ['a.md']);
  drag('dragenter', ['a.md']);
  drag('dragleave', ['a.md']);
  expect(ui.dragActive).toBe(true);
  drag('dragleave', ['a.md']);
  expect(ui.dragActive).toBe(false);
  drag('dragleave', ['a.md']);
  drag('dragenter', ['a.md']);
  expect(ui.dragActive).toBe(true);
});

test('passing over accepts a copy; a drop hands the files on and clears the overlay', () => {
  drag('dragenter', ['a.md', 'b.json']);
  const over = drag('dragover', ['a.md', 'b.json']) as Event & { dataTransfer: { dropEffect: string } };
  expect([over.defaultPrevented, over.dataTransfer.dropEffect]).toEqual([true, 'copy']);
  expect(drag('drop', ['a.md', 'b.json']).defaultPrevented).toBe(true);
  expect([ui.dragActive, dropped]).toEqual([false, [['a.md', 'b.json']]]);
});

test('a drop while a question is shown opens nothing', () => {
  void ui.questions.ask({ title: 't', body: 'b', buttons: [], cancelValue: 'x' });
  drag('drop', ['a.md']);
  expect(dropped).toEqual([]);
});

test('drags without files are left alone', () => {
  drag('dragenter', null);
  expect(ui.dragActive).toBe(false);
  expect(drag('drop', null).defaultPrevented).toBe(false);
});
