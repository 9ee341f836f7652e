import { fireEvent, render } from '@testing-library/svelte';
import { tick } from 'svelte';
import { afterEach, beforeAll, expect, test, vi } from 'vitest';
import type { PaletteEntry } from '../commands/palette-entries';
import CommandPalette from './CommandPalette.svelte';

beforeAll(() => {
  // The test DOM does no layout, so it has nothing to scroll.
  Element.prototype.scrollIntoView ??= () => undefined;
});

afterEach(() => {
  document.body.innerHTML = '';
});

function entry(group: PaletteEntry['group'], label: string, run = () => undefined, depth = 0): PaletteEntry {
  return { key: `${group}:${label}`, group, label, icon: 'file', depth, run };
}

async function mount(entries: PaletteEntry[], documentOpen = true) {
  const before = document.body.appendChild(document.createElement('button'));
  before.focus();
  const onClose = vi.fn();
  const view = render(CommandPalette, { props: { entries, documentOpen, onClose } });
  await tick();
  await tick();
  const input = view.container.querySelector<HTMLInputElement>('input[role=combobox]')!;
  const selected = () => view.container.querySelector('[role=option][aria-selected=true] .label')?.textContent;
  return { view, input, onClose, before, selected };
}

test('focuses its input, shows group headings and selects the first entry', async () => {
  const { view, input, selected } = await mount([entry('Sections', 'Intro'), entry('Commands', 'Save'), entry('Commands', 'Open file…')]);
  expect(document.activeElement).toBe(input);
  expect(input.placeholder).toBe('Go to a section or run a command');
  expect([...view.container.querySelectorAll('.heading')].map((heading) => heading.textContent)).toEqual(['Sections', 'Commands']);
  expect(selected()).toBe('Intro');
  expect(input.getAttribute('aria-activedescendant')).toBe('palette-option-0');
});

test('arrows walk the list, wrapping, and Enter closes before running the entry', async () => {
  const order: string[] = [];
  const { input, onClose, selected } = await mount([entry('Commands', 'Save', () => void order.push('run')), entry('Commands', 'Open file…')]);
  onClose.mockImplementation(() => order.push('close'));
  await fireEvent.keyDown(input, { key: 'ArrowUp' });
  expect(selected()).toBe('Open file…');
  await fireEvent.keyDown(input, { key: 'ArrowDown' });
  expect(selected()).toBe('Save');
  await fireEvent.keyDown(input, { key: 'Enter' });
  expect(order).toEqual(['close', 'run']);
});

test('typing filters and selects the first match again; no match says so with the input as typed', async () => {
  const { view, input, selected } = await mount([entry('Commands', 'Save'), entry('Commands', 'Open file…')], false);
  expect(input.placeholder).toBe('Run a command');
  await fireEvent.keyDown(input, { key: 'ArrowDown' });
  await fireEvent.input(input, { target: { value: 'open' } });
  expect(selected()).toBe('Open file…');
  await fireEvent.input(input, { target: { value: ' zzz' } });
  expect(view.container.querySelector('.empty')?.textContent).toBe('Nothing matches “ zzz”.');
});

test('Escape closes it, gives focus back and goes no further', async () => {
  const { input, onClose, before } = await mount([entry('Commands', 'Save')]);
  const reachedWindow = vi.fn();
  window.addEventListener('keydown', reachedWindow);
  await fireEvent.keyDown(input, { key: 'Escape' });
  window.removeEventListener('keydown', reachedWindow);
  expect(onClose).toHaveBeenCalledOnce();
  expect(document.activeElement).toBe(before);
  expect(reachedWindow).not.toHaveBeenCalled();
});

test.each([
  ['gives focus back to where it was when the command leaves it nowhere', false],
  ['leaves focus where the command put it', true],
])('Enter %s', async (_, movesFocus) => {
  const elsewhere = document.body.appendChild(document.createElement('button'));
  const { view, input, onClose, before } = await mount([entry('Commands', 'Save', () => void (movesFocus && elsewhere.focus()))]);
  onClose.mockImplementation(() => view.unmount());
  await fireEvent.keyDown(input, { key: 'Enter' });
  await tick();
  expect(document.activeElement).toBe(movesFocus ? elsewhere : before);
});

test('a command without an icon of its own shows no sign of the Mac command key', async () => {
  const macCommandKey = 'M9 6a3 3 0 1 0-3 3h12a3 3 0 1 0-3-3v12a3 3 0 1 0 3-3H6a3 3 0 1 0 3 3z';
  const { view } = await mount([{ ...entry('Commands', 'Next tab'), icon: 'command', shortcut: 'Ctrl+Tab' }]);
  const drawn = [...view.container.querySelectorAll('[role=option] svg path')].map((path) => path.getAttribute('d'));
  expect(drawn.length).toBeGreaterThan(0);
  expect(drawn).not.toContain(macCommandKey);
  expect(view.container.textContent).not.toMatch(/[⌘⌥⌃⇧]/);
});
