import { fireEvent, render } from '@testing-library/svelte';
import { afterEach, beforeAll, expect, test, vi } from 'vitest';
import { Commands } from '../commands/command-table';
import { fakeCommandContext } from '../commands/fake-context';
import { Document } from '../model/document.svelte';
import { TabStore } from '../model/tabs.svelte';
import TabBar from './TabBar.svelte';

afterEach(() => {
  document.body.innerHTML = '';
});

// The pop-ups load on first use; loaded here once, the tests wait only for them to be drawn.
beforeAll(async () => {
  await import('./tab-popups');
});

const drawn = <T>(check: () => T) => vi.waitFor(check, { timeout: 15000 });

function mount(names: string[]) {
  const tabs = new TabStore();
  for (const name of names) tabs.add(Document.fromText(name, ''));
  tabs.activate(tabs.documents[0].id);
  const lifecycle = {
    closeTab: vi.fn(async () => undefined),
    newDocument: vi.fn(),
    closeOtherTabs: vi.fn(async () => true),
    closeTabsToTheRight: vi.fn(async () => true),
    closeSavedTabs: vi.fn(async () => true),
    copyFilePath: vi.fn(async () => undefined),
    showInFolder: vi.fn(async () => undefined),
    reopenClosedTab: vi.fn(async () => undefined),
    closedTabs: { count: 0 },
    canShowInFolder: true,
  };
  const commands = new Commands(fakeCommandContext(tabs).context);
  const view = render(TabBar, { props: { tabs, lifecycle, commands, onActivate: () => undefined } });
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

const tabMenu = (name: string) => document.querySelector<HTMLElement>(`[role=menu][aria-label="Tab actions for ${name}"]`);
const focusedItem = () => document.activeElement?.querySelector('.label')?.textContent;

test('a right click opens the tab menu on its first item; the arrows skip what cannot be chosen; Escape goes back to the tab', async () => {
  const { tab } = mount(['a.md', 'b.md']);
  await fireEvent.contextMenu(tab('b.md'), { button: 2, clientX: 40, clientY: 30 });
  await drawn(() => expect(focusedItem()).toBe('Close'));
  const menu = tabMenu('b.md')!;
  await fireEvent.keyDown(menu, { key: 'ArrowDown' });
  expect(focusedItem()).toBe('Close other tabs');
  await fireEvent.keyDown(menu, { key: 'ArrowDown' });
  expect(focusedItem()).toBe('Close saved tabs');
  await fireEvent.keyDown(menu, { key: 'ArrowUp' });
  await fireEvent.keyDown(menu, { key: 'ArrowUp' });
  await fireEvent.keyDown(menu, { key: 'ArrowUp' });
  expect(focusedItem()).toBe('Close saved tabs');
  await fireEvent.keyDown(menu, { key: 'Escape' });
  expect([tabMenu('b.md'), document.activeElement]).toEqual([null, tab('b.md')]);
});

test.each([
  ['Shift+F10', { key: 'F10', shiftKey: true }],
  ['the context-menu key', { key: 'ContextMenu' }],
])('%s on a focused tab opens its menu; choosing an item closes the menu, then acts', async (_name, keys) => {
  const { tabs, tab, lifecycle } = mount(['a.md', 'b.md']);
  await fireEvent.keyDown(tab('a.md'), keys);
  await drawn(() => expect(tabMenu('a.md')).not.toBeNull());
  const item = [...tabMenu('a.md')!.querySelectorAll('button')].find((button) => button.textContent?.trim() === 'Close other tabs')!;
  await fireEvent.click(item);
  expect([tabMenu('a.md'), lifecycle.closeOtherTabs.mock.calls]).toEqual([null, [[tabs.documents[0]]]]);
});

test('the open-documents list filters as typed, says when nothing matches, and activates the chosen tab', async () => {
  const { tabs, view } = mount(['notes.md', 'plan.md', 'report.md']);
  const button = view.getByRole('button', { name: 'All open documents' });
  await fireEvent.click(button);
  const field = await drawn(() => view.getByRole('combobox'));
  expect([document.activeElement, field.getAttribute('placeholder'), button.getAttribute('aria-expanded')]).toEqual([field, 'Find an open document', 'true']);
  const options = () => view.queryAllByRole('option').map((option) => option.textContent?.trim());
  expect(options()).toEqual(['notes.md', 'plan.md', 'report.md']);

  await fireEvent.input(field, { target: { value: 'zebra ' } });
  expect([options(), view.getByRole('dialog').textContent]).toEqual([[], expect.stringContaining('No open document matches “zebra ”.')]);

  await fireEvent.input(field, { target: { value: 'p' } });
  expect(options()).toEqual(['plan.md', 'report.md']);
  await fireEvent.keyDown(field, { key: 'ArrowDown' });
  expect(field.getAttribute('aria-activedescendant')).toBe(view.getAllByRole('option')[1].id);
  await fireEvent.keyDown(field, { key: 'Enter' });
  expect([tabs.active?.name, view.queryByRole('dialog')]).toEqual(['report.md', null]);
  await drawn(() => expect(document.activeElement?.getAttribute('aria-label')).toBe('report.md'));
});

test('Escape closes the open-documents list and gives focus back to its button', async () => {
  const { view } = mount(['a.md']);
  const button = view.getByRole('button', { name: 'All open documents' });
  await fireEvent.click(button);
  const field = await drawn(() => view.getByRole('combobox'));
  await fireEvent.keyDown(field, { key: 'Escape' });
  expect([view.queryByRole('dialog'), document.activeElement, button.getAttribute('aria-expanded')]).toEqual([null, button, 'false']);
});

test('a tab holds no control: its close button stands beside it, out of the tab order, and closes that tab', async () => {
  const { tabs, lifecycle, view, tab } = mount(['a.md', 'b.md']);
  expect(tab('b.md').querySelector('button, [tabindex]')).toBeNull();
  const close = view.container.querySelector<HTMLButtonElement>('[aria-label="Close b.md"]')!;
  expect([close.parentElement, close.tabIndex]).toEqual([tab('b.md').parentElement, -1]);
  await fireEvent.click(close);
  expect([lifecycle.closeTab.mock.calls, tabs.active?.name]).toEqual([[[tabs.documents[1]]], 'a.md']);
});
