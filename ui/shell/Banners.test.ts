import { fireEvent, render } from '@testing-library/svelte';
import { flushSync } from 'svelte';
import { afterEach, expect, test } from 'vitest';
import { Document } from '../model/document.svelte';
import { TabStore } from '../model/tabs.svelte';
import { SettingsStore } from '../settings/settings.svelte';
import Banners from './Banners.svelte';
import { UiState } from './ui-state.svelte';

afterEach(() => {
  document.body.innerHTML = '';
});

function setup() {
  const tabs = new TabStore();
  const doc = Document.fromText('notes.md', 'x');
  tabs.add(doc);
  const ui = new UiState(tabs);
  const settings = new SettingsStore(null, null);
  const calls: string[] = [];
  const lifecycle = {
    reloadDocument: async (target?: Document | null) => void calls.push(`reload ${target?.name}`),
    keepMine: async (target?: Document | null) => void calls.push(`keep ${target?.name}`),
  };
  const view = render(Banners, { props: { doc, ui, settings, lifecycle } });
  const texts = () => [...document.querySelectorAll('.banner p')].map((p) => p.textContent);
  return { doc, ui, settings, calls, view, texts };
}

test('the remote-content banner hides in edit mode and returns while content is still held back', () => {
  const { ui, texts } = setup();
  ui.media.remoteBlocked(2);
  flushSync();
  expect(texts()).toEqual([
    '2 images from the internet are hidden. Loading them lets those websites know you opened this document.',
  ]);
  ui.mode = 'edit';
  flushSync();
  expect(texts()).toEqual([]);
  ui.mode = 'split';
  flushSync();
  expect(texts().length).toBe(1);
});

test('load once allows this document; always load turns the setting on and says so', async () => {
  const { doc, ui, settings, view } = setup();
  ui.media.remoteBlocked(1);
  flushSync();
  await fireEvent.click(view.getByText('Load images'));
  expect([...ui.media.allowed]).toEqual([doc.id]);
  await fireEvent.click(view.getByText('Always load'));
  expect(settings.value.remoteImages).toBe(true);
  expect(ui.notices.toasts.map((toast) => [toast.tone, toast.message])).toEqual([
    ['info', 'Images from the internet will load automatically. You can change this in Reading settings.'],
  ]);
});

test('the external-change banner offers both versions', async () => {
  const { doc, calls, view, texts } = setup();
  doc.externalChangePending = true;
  flushSync();
  expect(texts()).toEqual(['“notes.md” was changed by another program. You have unsaved edits here.']);
  expect(view.getByRole('alert')).toBeTruthy();
  await fireEvent.click(view.getByText('Load their version'));
  await fireEvent.click(view.getByText('Keep mine'));
  expect(calls).toEqual(['reload notes.md', 'keep notes.md']);
});

test('dismissing a banner is remembered on the document', async () => {
  const { doc, ui, view, texts } = setup();
  ui.media.remoteBlocked(1);
  flushSync();
  await fireEvent.click(view.getByLabelText('Dismiss'));
  expect(doc.remoteBannerDismissed).toBe(true);
  expect(texts()).toEqual([]);
});
