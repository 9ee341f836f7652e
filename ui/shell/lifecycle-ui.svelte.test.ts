import { untrack } from 'svelte';
import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import type { EditorHandle } from '../editor/editor-handle';
import type { ReaderPane } from '../model/panes';
import { createLifecycle } from '../lifecycle/lifecycle';
import { Document } from '../model/document.svelte';
import { TabStore } from '../model/tabs.svelte';
import type { PlatformAdapter } from '../platform/types';
import { emptyRenderResult } from '../render/render-result';
import type { RenderEngine } from '../render/render-engine';
import { RenderScheduler } from '../render/render-scheduler.svelte';
import { shellLifecycleUi } from './lifecycle-ui';
import { shellReaderScreen } from './reader-screen';
import { RecentFiles } from './recent-files.svelte';
import { RenderTrigger } from './render-trigger';
import { UiState } from './ui-state.svelte';

/** An engine whose render of a text waits while the text is held. */
function heldEngine(held: Map<string, Promise<void>>): RenderEngine {
  return {
    renderMarkdown: async (text) => {
      await held.get(text);
      return { ...emptyRenderResult(), html: `<p>${text}</p>` };
    },
    loadSanitizer: async () => undefined,
    looksLikeMath: () => false,
    isMathLoaded: () => true,
    loadMath: async () => undefined,
  };
}

const nextFrame = () => new Promise<void>((resolve) => requestAnimationFrame(() => resolve()));

let stop: () => void = () => undefined;

// The typing delay only ends when a test moves the clock, which none does.
beforeEach(() => vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] }));
afterEach(() => {
  stop();
  vi.useRealTimers();
});

/**
 * The shell's render trigger and a reader around the real scheduler: the reader takes
 * what is published, and places a text starting with "long" in slices it finishes only
 * when the test says so. Printing records what the reader has placed.
 */
function setup(texts: string[], held = new Map<string, Promise<void>>()) {
  const engine = heldEngine(held);
  const tabs = new TabStore();
  const docs = texts.map((text, index) => Document.fromText(`${index}.md`, text));
  for (const doc of docs) tabs.add(doc);
  tabs.activate(docs[0].id);
  const ui = new UiState(tabs);
  const scheduler = new RenderScheduler({
    loadEngine: async () => engine,
    toast: () => undefined,
    mark: () => undefined,
    measure: () => undefined,
    now: () => 0,
  });
  const screen = shellReaderScreen(ui);
  let typed: string | null = null;
  ui.editor = { flush: () => typed !== null && tabs.active?.setTextFromEditor(typed) } as EditorHandle;
  const trigger = new RenderTrigger();
  const reader = { placed: '', finish: null as (() => void) | null };
  stop = $effect.root(() => {
    $effect(() => {
      const doc = tabs.active;
      void doc?.text;
      const request = trigger.request(doc, false, false);
      untrack(() => scheduler.schedule(request));
    });
    $effect(() => {
      const { text } = scheduler.shown;
      if (!text.startsWith('long')) {
        reader.placed = text;
        return;
      }
      screen.placing(true);
      reader.finish = () => {
        reader.placed = text;
        screen.placing(false);
      };
    });
  });
  const printed: string[] = [];
  const lifecycleUi = shellLifecycleUi(ui, new RecentFiles(async () => []), () => undefined, scheduler);
  lifecycleUi.print = () => void printed.push(reader.placed);
  const settings = { value: {}, update: () => undefined } as never;
  const lifecycle = createLifecycle({ ui: lifecycleUi, platform: {} as PlatformAdapter, tabs, settings });
  const type = (text: string) => (typed = text);
  return { tabs, docs, scheduler, reader, printed, lifecycle, type };
}

test.each([
  ['the words typed last', ['old'], 'old and new'],
  ['a long text still being placed', ['old'], 'long and new'],
])('printing shows %s', async (_, texts, typed) => {
  const { scheduler, reader, printed, lifecycle, type } = setup(texts);
  await vi.waitFor(() => expect(scheduler.resultText).toBe('old'));
  type(typed);
  const printing = lifecycle.printDocument();
  if (typed.startsWith('long')) {
    await vi.waitFor(() => expect(reader.finish).not.toBeNull());
    reader.finish?.();
  }
  await printing;
  expect(printed).toEqual([typed]);
});

test('printing right after a tab switch shows the new tab', async () => {
  let release!: () => void;
  const held = new Map([['second', new Promise<void>((resolve) => (release = resolve))]]);
  const { tabs, docs, scheduler, printed, lifecycle } = setup(['first', 'second'], held);
  await vi.waitFor(() => expect(scheduler.resultText).toBe('first'));
  tabs.activate(docs[1].id);
  const printing = lifecycle.printDocument();
  // Longer than printing used to wait: the UI's update and a frame.
  await nextFrame();
  await nextFrame();
  release();
  await printing;
  expect(printed).toEqual(['second']);
});

test('printing places the whole document, and prints it under its title, then the window’s title is back', () => {
  const steps: string[] = [];
  const ui = new UiState(new TabStore());
  ui.reader = { placeAll: () => steps.push('place') } as Partial<ReaderPane> as ReaderPane;
  document.title = 'features.md – Nivra';
  const print = vi.spyOn(window, 'print').mockImplementation(() => void steps.push(`print ${document.title}`));
  shellLifecycleUi(ui, new RecentFiles(async () => []), () => undefined, { renderNow: async () => undefined }).print('Feature tour');
  print.mockRestore();
  expect(steps).toEqual(['place', 'print Feature tour']);
  expect(document.title).toBe('features.md – Nivra');
});
