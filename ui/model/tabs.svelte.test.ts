import { flushSync } from 'svelte';
import { expect, test } from 'vitest';
import { Document } from './document.svelte';
import { TabStore } from './tabs.svelte';

test('views reading the store are refreshed on every change', () => {
  const tabs = new TabStore();
  const seen: string[] = [];
  const stop = $effect.root(() => {
    $effect(() => {
      seen.push(`${tabs.documents.length}:${tabs.active?.name ?? '-'}:${tabs.dirtyDocuments.length}`);
    });
  });
  flushSync();
  const a = Document.fromText('a.md', 'a');
  tabs.add(a);
  flushSync();
  a.setTextFromEditor('typed');
  flushSync();
  tabs.remove(a.id);
  flushSync();
  stop();
  expect(seen).toEqual(['0:-:0', '1:a.md:0', '1:a.md:1', '0:-:0']);
});
