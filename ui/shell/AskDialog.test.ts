import { render, fireEvent } from '@testing-library/svelte';
import { flushSync, tick } from 'svelte';
import { afterEach, expect, test } from 'vitest';
import { TabStore } from '../model/tabs.svelte';
import AskDialog from './AskDialog.svelte';
import { UiState } from './ui-state.svelte';

afterEach(() => {
  document.body.innerHTML = '';
});

const buttons = [
  { value: 'save', label: 'Save', variant: 'primary' as const },
  { value: 'discard', label: 'Don’t save', variant: 'danger' as const },
  { value: 'cancel', label: 'Cancel', variant: 'plain' as const },
];

async function show(request: Parameters<UiState['questions']['ask']>[0]) {
  const opener = document.body.appendChild(document.createElement('button'));
  opener.focus();
  const ui = new UiState(new TabStore());
  const answer = ui.questions.ask(request);
  const view = render(AskDialog, { props: { request: ui.questions.shown! } });
  await tick();
  return { ui, answer, view, opener };
}

test('shows the question, puts the plain button at the left and focuses the primary one', async () => {
  const { view } = await show({ title: 'Save changes?', body: 'Lost otherwise.', items: ['a.md', 'b.md'], buttons, cancelValue: 'cancel' });
  expect(view.getByRole('alertdialog').getAttribute('aria-modal')).toBe('true');
  expect([...document.querySelectorAll('.buttons button')].map((button) => button.textContent)).toEqual(['Cancel', 'Save', 'Don’t save']);
  expect(document.activeElement?.textContent).toBe('Save');
  expect([...document.querySelectorAll('.items li')].map((item) => item.textContent)).toEqual(['a.md', 'b.md']);
});

test('without a primary button the first button takes focus', async () => {
  await show({ title: 't', body: 'b', buttons: buttons.slice(1), cancelValue: 'cancel' });
  expect(document.activeElement?.textContent).toBe('Cancel');
});

test('Escape answers the cancel value and goes no further', async () => {
  const { answer, ui } = await show({ title: 't', body: 'b', buttons, cancelValue: 'cancel' });
  let reachedWindow = false;
  window.addEventListener('keydown', () => (reachedWindow = true), { once: true });
  await fireEvent.keyDown(document.activeElement!, { key: 'Escape' });
  expect(await answer).toBe('cancel');
  expect(ui.questions.shown).toBeNull();
  expect(reachedWindow).toBe(false);
});

test('a button answers its value, and focus returns where it was when the dialog goes', async () => {
  const { answer, view, opener } = await show({ title: 't', body: 'b', buttons, cancelValue: 'cancel' });
  await fireEvent.click(view.getByText('Don’t save'));
  expect(await answer).toBe('discard');
  view.unmount();
  flushSync();
  expect(document.activeElement).toBe(opener);
});

test.each([
  ['a click on the backdrop', () => fireEvent.mouseDown(document.querySelector('.scrim')!)],
  ['focus moving to the page behind', () => (document.body.appendChild(document.createElement('button')).focus(), Promise.resolve(true))],
])('after %s, Escape still answers and Tab stays inside', async (_, leave) => {
  const { answer, ui } = await show({ title: 't', body: 'b', buttons, cancelValue: 'cancel' });
  await leave();
  const dialog = document.querySelector('.dialog')!;
  expect(dialog.contains(document.activeElement)).toBe(true);
  const last = [...dialog.querySelectorAll('button')].at(-1)!;
  last.focus();
  await fireEvent.keyDown(last, { key: 'Tab' });
  expect(document.activeElement?.textContent).toBe('Cancel');
  await fireEvent.keyDown(document.activeElement!, { key: 'Escape' });
  expect(await answer).toBe('cancel');
  expect(ui.questions.shown).toBeNull();
});
