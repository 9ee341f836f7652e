import { fireEvent, render } from '@testing-library/svelte';
import { afterEach, expect, test } from 'vitest';
import { TabStore } from '../model/tabs.svelte';
import Toasts from './Toasts.svelte';
import { UiState } from './ui-state.svelte';

afterEach(() => {
  document.body.innerHTML = '';
});

test('a toast’s action closes the toast and does its work', async () => {
  const ui = new UiState(new TabStore());
  const done: string[] = [];
  ui.notices.toast('Exported “notes.html”.', 'success', 8000, [
    { label: 'Open', run: () => void done.push('open') },
    { label: 'Show in file manager', run: () => void done.push('show') },
  ]);
  const view = render(Toasts, { props: { ui } });
  const buttons = [...document.querySelectorAll('.toast button')].map((button) => button.textContent?.trim() || button.getAttribute('aria-label'));
  expect(buttons).toEqual(['Open', 'Show in file manager', 'Dismiss']);
  await fireEvent.click(view.getByRole('button', { name: 'Show in file manager' }));
  expect(done).toEqual(['show']);
  expect(document.querySelector('.toast')).toBeNull();
});
