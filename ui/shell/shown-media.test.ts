import { expect, test } from 'vitest';
import { Document } from '../model/document.svelte';
import { collectGarbage } from '../testing/heap-probe';
import { ShownMedia } from './shown-media.svelte';

test('allowing remote media replaces the set only when it grows', () => {
  const media = new ShownMedia();
  const before = media.allowed;
  media.allow('doc-1');
  const after = media.allowed;
  media.allow('doc-1');
  expect([before.size, [...after], media.allowed === after]).toEqual([0, ['doc-1'], true]);
});

test('a newly active document starts with no counts but keeps the allowed documents', () => {
  const media = new ShownMedia();
  media.allow('doc-1');
  const doc = Document.fromText('notes.md', '');
  media.remoteBlocked(3, doc);
  media.imagesUnresolved(2);
  media.reset();
  expect([media.blockedIn(doc), media.unresolvedImages, [...media.allowed]]).toEqual([0, 0, ['doc-1']]);
});

test.each([
  ['still Markdown', 'notes.md', 3],
  ['saved under a JSON name since', 'notes.json', 0],
])('the held-back count of a document the reader counted, %s', (_name, savedAs, count) => {
  const media = new ShownMedia();
  const doc = Document.fromText('notes.md', '![](https://example.com/a.png)');
  media.remoteBlocked(3, doc);
  doc.markSaved(doc.text, { id: savedAs, name: savedAs, native: `/tmp/${savedAs}`, writable: true }, null);
  expect(media.blockedIn(doc)).toBe(count);
});

test('a closed document whose remote media were counted can be collected, as no other document is activated after the last tab', async () => {
  const media = new ShownMedia();
  const counted = (() => {
    const doc = Document.fromText('notes.md', '');
    media.remoteBlocked(3, doc);
    expect(media.blockedIn(doc)).toBe(3);
    return new WeakRef(doc);
  })();
  await collectGarbage();
  expect(counted.deref()).toBeUndefined();
});
