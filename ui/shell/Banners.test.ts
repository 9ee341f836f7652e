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
    saveDocumentAs: async (target?: Document | null) => {
      calls.push(`save as ${target?.name}`);
      return true;
    },
    closeTab: async (target?: Document | null) => void calls.push(`close ${target?.name}`),
  };
  const view = render(Banners, { props: { doc, ui, settings, lifecycle } });
  const texts = () => [...document.querySelectorAll('.banner p')].map((p) => p.textContent);
  return { doc, ui, settings, calls, view, texts };
}

test('the remote-content banner hides in edit mode and returns while content is still held back', () => {
  const { doc, ui, texts } = setup();
  ui.media.remoteBlocked(2, doc);
  flushSync();
  expect(texts()).toEqual(['2 images from the internet are hidden. Loading them lets those websites know you opened this document.']);
  ui.mode = 'edit';
  flushSync();
  expect(texts()).toEqual([]);
  ui.mode = 'split';
  flushSync();
  expect(texts().length).toBe(1);
});

test('load once allows this document; always load turns the setting on and says so', async () => {
  const { doc, ui, settings, view } = setup();
  ui.media.remoteBlocked(1, doc);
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
  ui.media.remoteBlocked(1, doc);
  flushSync();
  await fireEvent.click(view.getByLabelText('Dismiss'));
  expect(doc.remoteBannerDismissed).toBe(true);
  expect(texts()).toEqual([]);
});

test.each([
  ['a JSON document', 'data.json', []],
  ['an XML document', 'feed.xml', []],
  ['another Markdown document before its reader has counted', 'other.md', []],
  ['the Markdown document it counted', 'notes.md', ['17 images from the internet are hidden. Loading them lets those websites know you opened this document.']],
])('the images banner counted for “notes.md”, on %s', async (_, name, expected) => {
  const { doc, ui, view, texts } = setup();
  ui.media.remoteBlocked(17, doc);
  const shown = name === doc.name ? doc : Document.fromText(name, name.endsWith('.md') ? '' : '<a/>');
  await view.rerender({ doc: shown });
  expect(texts()).toEqual(expected);
});

test('switching between two Markdown documents shows each one’s own count', async () => {
  const { doc, ui, view, texts } = setup();
  const other = Document.fromText('other.md', '');
  ui.media.remoteBlocked(17, doc);
  await view.rerender({ doc: other });
  ui.media.remoteBlocked(1, other);
  flushSync();
  expect(texts()).toEqual(['An image from the internet is hidden. Loading it lets that website know you opened this document.']);
});

test('a document whose file went away says so and offers to save it elsewhere or close it', async () => {
  const { doc, calls, texts } = setup();
  doc.fileMissing = true;
  flushSync();
  expect(texts()).toEqual(['“notes.md” was moved or deleted. Your text is still here.']);
  await fireEvent.click(document.querySelector('.banner button')!);
  await fireEvent.click(document.querySelectorAll('.banner button')[1]);
  expect(calls).toEqual(['save as notes.md', 'close notes.md']);
  doc.fileMissing = false;
  flushSync();
  expect(texts()).toEqual([]);
});
