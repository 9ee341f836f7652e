import { describe, expect, it, vi } from 'vitest';
import { TabStore } from '../model/tabs.svelte';
import type { PlatformAdapter } from '../platform/types';
import { collectGarbage, heapHolds, uniqueWord } from '../testing/heap-probe';
import { utf8Length } from '../text/utf8-length';
import { fakeUi } from './fake-ui';
import { createLifecycle } from './lifecycle';

const encoder = new TextEncoder();

function setup() {
  const tabs = new TabStore();
  const { ui } = fakeUi([]);
  const platform = {
    platform: 'desktop',
    canSaveInPlace: true,
    sameFile: async () => false,
    addRecent: async () => undefined,
    releaseAssets: () => undefined,
  } as unknown as PlatformAdapter;
  const lifecycle = createLifecycle({ ui, platform, tabs, settings: { value: { fontSize: 17 }, update: vi.fn() } as never });
  return { tabs, lifecycle };
}

describe('what a closed tab leaves behind', () => {
  it.each([
    {
      what: 'a status bar measured its text',
      view: (tabs: TabStore) => {
        const bytes = utf8Length(tabs.active!.text);
        return () => bytes;
      },
    },
    {
      what: 'something still refers to the document',
      view: (tabs: TabStore) => {
        // As a reactive value worked out while the tab was open, and not asked for since, does.
        const held = [tabs.active];
        return () => held;
      },
    },
  ])('nothing of its text stays in memory after $what', async ({ view }) => {
    const { tabs, lifecycle } = setup();
    const word = uniqueWord();
    const tail = ' is the closed text';
    // The text comes only from the file's bytes, so the test holds no string with the whole of it.
    const bytes = new Uint8Array([...encoder.encode(word), ...encoder.encode(tail)]);
    await lifecycle.openDocument({
      ref: { id: 'path:/d/closed.md', name: 'closed.md', native: '/d/closed.md', writable: true },
      bytes,
      version: { modified: 1000, size: 0, identity: null },
    });
    const holding = view(tabs);
    expect(await heapHolds(word, tail)).toBe(true);
    await lifecycle.closeTab();
    // As the shell does: the active document is read again once it has changed.
    expect(tabs.active).toBe(null);
    expect(await heapHolds(word, tail)).toBe(false);
    expect(holding()).toBeDefined();
  });

  it('the closed document itself can be collected', async () => {
    const { tabs, lifecycle } = setup();
    const opened = {
      ref: { id: 'path:/d/closed.md', name: 'closed.md', native: '/d/closed.md', writable: true },
      bytes: encoder.encode('text'),
      version: { modified: 1000, size: 0, identity: null },
    };
    const closed = new WeakRef(await lifecycle.openDocument(opened));
    await lifecycle.closeTab();
    expect(tabs.active).toBe(null);
    await collectGarbage();
    expect(closed.deref()).toBeUndefined();
  });
});
