import { render } from '@testing-library/svelte';
import { flushSync, mount, unmount } from 'svelte';
import { expect, test } from 'vitest';
import type { FindSource } from './find-source';
import { Document } from '../model/document.svelte';
import { SettingsStore } from '../settings/settings.svelte';
import ReaderView from './ReaderView.svelte';
import { emptyRenderResult, type RenderResult } from '../render/render-result';
import type { RenderScheduler } from '../render/render-scheduler.svelte';

/** A scheduler that published `result` for `resultDoc` and may show a first part of `doc` meanwhile. */
function scheduler(resultDoc: Document | null, result: RenderResult = emptyRenderResult(), firstPart?: RenderResult) {
  const shown = firstPart ? { doc, text: doc.text, result: firstPart } : { doc: resultDoc, text: '', result };
  return { resultDoc, result, resultText: '', shown } as unknown as RenderScheduler;
}

const screen = {
  attachReader: () => undefined,
  detachReader: () => undefined,
  primaryPane: () => null,
  flushEditor: () => undefined,
  placing: () => undefined,
  readerMoved: () => undefined,
  jumping: () => undefined,
  imagesUnresolved: () => undefined,
  remoteAllowed: new Set<string>(),
  remoteBlocked: () => undefined,
  toast: () => undefined,
};

const doc = Document.fromText('big.md', '# A long book\n');
const other = Document.fromText('other.md', '');
const firstPart = { ...emptyRenderResult(), html: '<h1>A long book</h1>' };

test.each([
  ['its first render has not arrived', scheduler(null), 'Loading the document…', true],
  ['only another document’s render is there', scheduler(other, firstPart), 'Loading the document…', true],
  ['its render is empty', scheduler(doc), 'This document is empty. Switch to Edit to start writing.', false],
  ['its render has content', scheduler(doc, firstPart), null, false],
  ['first part is shown while the whole is converted', scheduler(other, emptyRenderResult(), firstPart), 'Loading the document…', false],
])('a document whose %s', (_name, rendered, note, inert) => {
  const view = render(ReaderView, {
    props: {
      scheduler: rendered,
      settings: new SettingsStore(null, null),
      screen,
      platform: { hasAssetAccess: () => false, resolveAsset: async () => null, onMenuAction: () => () => {} } as never,
      links: { openLinkedFile: () => undefined, openExternalLink: () => undefined },
      doc,
    },
  });
  flushSync();
  expect(view.container.querySelector('.reader-scroll .empty')?.textContent ?? null).toBe(note);
  expect(view.container.querySelector('article')?.innerHTML).toBe(rendered.shown.result.html);
  // Another document's content stays out of reach until this one's render is in.
  expect(Boolean(view.container.querySelector('article')?.inert)).toBe(inert);
});

test('once gone, it leaves its parent no hold on the document’s blocks', () => {
  let findSource: FindSource | undefined;
  const view = mount(ReaderView, {
    target: document.body.appendChild(document.createElement('div')),
    props: {
      scheduler: scheduler(doc, firstPart),
      settings: new SettingsStore(null, null),
      screen,
      platform: { hasAssetAccess: () => false, resolveAsset: async () => null, onMenuAction: () => () => {} } as never,
      links: { openLinkedFile: () => undefined, openExternalLink: () => undefined },
      doc,
      get findSource() {
        return findSource;
      },
      set findSource(source) {
        findSource = source;
      },
    },
  });
  flushSync();
  expect(findSource?.blockCount).toBe(1);
  void unmount(view);
  flushSync();
  expect(findSource).toBeUndefined();
});
