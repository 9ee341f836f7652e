import { fireEvent, render } from '@testing-library/svelte';
import { afterEach, expect, test, vi } from 'vitest';
import { Document } from '../model/document.svelte';
import { TabStore } from '../model/tabs.svelte';
import TabBar from './TabBar.svelte';

afterEach(() => {
  document.body.innerHTML = '';
});

function mount(names: string[]) {
  const tabs = new TabStore();
  for (const name of names) tabs.add(Document.fromText(name, ''));
  tabs.activate(tabs.documents[0].id);
  const lifecycle = { closeTab: vi.fn(async () => undefined), newDocument: vi.fn() };
  const view = render(TabBar, { props: { tabs, lifecycle, onActivate: () => undefined } });
  const tab = (name: string) => view.container.querySelector<HTMLElement>(`[aria-label="${name}"]`)!;
  return { tabs, lifecycle, view, tab };
}

// The test DOM has no PointerEvent with coordinates, so a mouse event carries the pointer's fields.
function pointer(target: HTMLElement, type: string, pointerId: number, clientX: number) {
  const event = new MouseEvent(type, { bubbles: true, button: 0, clientX });
  Object.defineProperty(event, 'pointerId', { value: pointerId });
  return fireEvent(target, event);
}

test('after a drag that ends off the tabs, the next click on a tab still activates it', async () => {
  const { tabs, tab } = mount(['a.md', 'b.md', 'c.md']);
  await pointer(tab('a.md'), 'pointerdown', 1, 10);
  await pointer(tab('a.md'), 'pointermove', 1, 200);
  await pointer(tab('a.md'), 'pointerup', 1, 200);
  expect(tabs.documents.map((doc) => doc.name)).toEqual(['b.md', 'c.md', 'a.md']);

  await pointer(tab('b.md'), 'pointerdown', 2, 10);
  await pointer(tab('b.md'), 'pointerup', 2, 10);
  await fireEvent.click(tab('b.md'));
  expect(tabs.active?.name).toBe('b.md');
});

test.each([
  ['the empty row beside the tabs', '.filler', 1],
  ['the strip between tabs', '.strip', 1],
  ['a tab', '[role=tab]', 0],
])('double-clicking %s creates a new document %s time(s)', async (_, selector, times) => {
  const { lifecycle, view } = mount(['a.md']);
  await fireEvent.dblClick(view.container.querySelector(selector)!);
  expect(lifecycle.newDocument).toHaveBeenCalledTimes(times);
});
