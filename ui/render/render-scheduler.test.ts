import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { Document } from '../model/document.svelte';
import { emptyRenderResult, type OutlineEntry, type RenderResult } from './render-result';
import type { RenderEngine } from './render-engine';
import { renderDelay, RenderScheduler, type RenderRequest } from './render-scheduler.svelte';

interface Deferred {
  promise: Promise<void>;
  resolve(): void;
  reject(error: Error): void;
}

function deferred(): Deferred {
  let resolve!: () => void;
  let reject!: (error: Error) => void;
  const promise = new Promise<void>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

/**
 * An engine that renders "<p>{text}</p>", tracks its calls and lets tests control its loads.
 * Texts starting with "long" have a first part, "<p>{first line}</p>"; while `held` is set,
 * whole results wait for it.
 */
class FakeEngine implements RenderEngine {
  renders: string[] = [];
  mathLoaded = false;
  sanitizerLoaded = false;
  mathLoad = deferred();
  sanitizerLoad = deferred();
  failOn: string | null = null;
  held: Deferred | null = null;
  superseded: string | null = null;
  outline: OutlineEntry[] = [{ id: 'h-whole', text: 'whole', level: 1, line: 0, pseudo: false }];

  async renderMarkdown(text: string, options: { math: boolean }, onFirstPart?: (result: RenderResult) => void): Promise<RenderResult | null> {
    this.renders.push(text);
    if (text.startsWith('long')) {
      const first = text.split('\n')[0];
      onFirstPart?.({ ...emptyRenderResult(), html: `<p>${first}</p>`, lineCount: 1 });
    }
    await this.held?.promise;
    if (text === this.failOn) throw new Error('converter failure');
    if (text === this.superseded) return null;
    const raw = text.includes('<b>');
    const withheld = raw && !this.sanitizerLoaded;
    return {
      ...emptyRenderResult(),
      html: withheld ? '' : `<p>${text}</p>`,
      outline: this.outline.map((entry) => ({ ...entry })),
      needsSanitizer: withheld,
      needsMath: options.math && !this.mathLoaded && text.includes('$$'),
      lineCount: text.split('\n').length,
    };
  }
  loadSanitizer() {
    return this.sanitizerLoad.promise.then(() => void (this.sanitizerLoaded = true));
  }
  looksLikeMath(text: string) {
    return text.includes('$$');
  }
  isMathLoaded() {
    return this.mathLoaded;
  }
  loadMath() {
    return this.mathLoad.promise.then(() => void (this.mathLoaded = true));
  }
}

let engine: FakeEngine;
let engineLoads: number;
let failEngineLoad: boolean;
let toasts: [string, string, number | undefined][];
let scheduler: RenderScheduler;

beforeEach(() => {
  vi.useFakeTimers();
  engine = new FakeEngine();
  engineLoads = 0;
  failEngineLoad = false;
  toasts = [];
  scheduler = new RenderScheduler({
    loadEngine: async () => {
      engineLoads += 1;
      if (failEngineLoad) throw new Error('offline');
      return engine;
    },
    toast: (message, tone, duration) => toasts.push([message, tone, duration]),
    mark: () => {},
    measure: () => {},
    now: () => 0,
  });
});
afterEach(() => vi.useRealTimers());

const settle = () => vi.advanceTimersByTimeAsync(0);

function request(doc: Document | null, overrides: Partial<RenderRequest> = {}): RenderRequest {
  return { doc, text: doc?.text ?? '', boldAsHeadings: false, math: true, immediate: true, ...overrides };
}

async function loaded(): Promise<void> {
  scheduler.warmUp();
  engine.sanitizerLoad.resolve();
  await settle();
}

test.each([
  [0, 140],
  [100_000, 140],
  [100_001, 350],
  [400_000, 350],
  [400_001, 700],
])('a text of %i characters waits %i ms', (length, delay) => {
  expect(renderDelay(length)).toBe(delay);
});

test.each([
  ['typed into after a render', 500_000, 140, (doc: Document) => doc.setTextFromEditor(`${doc.text}x`, [{ from: doc.text.length, to: doc.text.length, insert: 'x' }])],
  ['replaced whole after a render', 500_000, 700, (doc: Document) => doc.replaceText(`${doc.text}x`)],
  ['typed into after a render', 5_000_000, 700, (doc: Document) => doc.setTextFromEditor(`${doc.text}x`, [{ from: doc.text.length, to: doc.text.length, insert: 'x' }])],
])('a document %s waits as long as its changes take to convert and the page to take in (%i characters: %i ms)', async (_name, length, delay, change) => {
  await loaded();
  const doc = Document.fromText('a.md', 'x'.repeat(length));
  scheduler.schedule(request(doc));
  await settle();
  change(doc);
  scheduler.schedule(request(doc, { immediate: false }));
  await vi.advanceTimersByTimeAsync(delay - 1);
  expect(engine.renders).toHaveLength(1);
  await vi.advanceTimersByTimeAsync(1);
  expect(engine.renders).toHaveLength(2);
});

test('typing renders once, after the delay of quiet', async () => {
  await loaded();
  const doc = Document.fromText('a.md', '');
  for (const text of ['a', 'ab', 'abc']) {
    scheduler.schedule(request(doc, { text, immediate: false }));
    await vi.advanceTimersByTimeAsync(100);
  }
  expect(engine.renders).toEqual([]);
  await vi.advanceTimersByTimeAsync(40);
  expect(engine.renders).toEqual(['abc']);
  expect(scheduler.result.html).toBe('<p>abc</p>');
  expect(scheduler.resultDoc).toBe(doc);
});

test('an immediate request cancels a pending delayed one', async () => {
  await loaded();
  const doc = Document.fromText('a.md', 'x');
  scheduler.schedule(request(doc, { text: 'typed', immediate: false }));
  scheduler.schedule(request(doc, { text: 'now' }));
  await vi.advanceTimersByTimeAsync(1000);
  expect(engine.renders).toEqual(['now']);
});

describe('cache', () => {
  test('a document shown before comes back without rendering, unless a setting differs', async () => {
    await loaded();
    const a = Document.fromText('a.md', 'A');
    const b = Document.fromText('b.md', 'B');
    for (const doc of [a, b, a]) {
      scheduler.schedule(request(doc));
      await settle();
    }
    expect(engine.renders).toEqual(['A', 'B']);
    expect(scheduler.result.html).toBe('<p>A</p>');
    scheduler.schedule(request(a, { boldAsHeadings: true }));
    expect(engine.renders).toEqual(['A', 'B', 'A']);
  });

  test('nine documents visited in turn evict the first one’s cache', async () => {
    await loaded();
    const docs = Array.from({ length: 9 }, (_, i) => Document.fromText(`${i}.md`, `doc ${i}`));
    for (const doc of docs) {
      scheduler.schedule(request(doc));
      await settle();
    }
    expect(docs[0].renderCache).toBeNull();
    expect(docs[1].renderCache).not.toBeNull();
    scheduler.schedule(request(docs[1]));
    scheduler.schedule(request(docs[0]));
    await settle();
    expect(engine.renders.length).toBe(10);
    expect(docs[2].renderCache).toBeNull();
    expect(docs[1].renderCache).not.toBeNull();
  });

  test('closed documents give up their place: eight open ones stay cached', async () => {
    await loaded();
    const closed = Document.fromText('closed.md', 'gone');
    scheduler.schedule(request(closed));
    await settle();
    const docs = Array.from({ length: 8 }, (_, i) => Document.fromText(`${i}.md`, `doc ${i}`));
    scheduler.keepOnly(docs);
    expect(closed.renderCache).toBeNull();
    for (const doc of docs) {
      scheduler.schedule(request(doc));
      await settle();
    }
    expect(docs.every((doc) => doc.renderCache !== null)).toBe(true);
  });

  test.each([
    ['published', 0],
    ['still waiting for the delay', 1],
  ])('a closed document’s render, %s, is let go', async (_, delayed) => {
    await loaded();
    const closed = Document.fromText('closed.md', 'gone');
    scheduler.schedule(request(closed));
    await settle();
    if (delayed) scheduler.schedule(request(closed, { text: 'gone again', immediate: false }));
    scheduler.keepOnly([]);
    await vi.advanceTimersByTimeAsync(1000);
    expect(scheduler.resultDoc).toBeNull();
    expect(scheduler.resultText).toBe('');
    expect(scheduler.shown.result).toEqual(emptyRenderResult());
    expect(engine.renders).toEqual(['gone']);
    await scheduler.renderNow();
  });
});

test('an empty document publishes the empty result before the engine has loaded', () => {
  const doc = Document.fromText('new.md', '');
  scheduler.schedule(request(doc));
  expect(engineLoads).toBe(0);
  expect(scheduler.result).toEqual(emptyRenderResult());
  expect(scheduler.resultDoc).toBe(doc);
});

test('an engine that fails to load is reported and tried again on the next run', async () => {
  failEngineLoad = true;
  const doc = Document.fromText('a.md', 'text');
  scheduler.schedule(request(doc));
  await settle();
  expect(toasts).toEqual([['The document viewer could not be loaded. Restart Nivra to try again.', 'error', undefined]]);
  failEngineLoad = false;
  scheduler.schedule(request(doc));
  await settle();
  expect(engineLoads).toBe(2);
  expect(scheduler.result.html).toBe('<p>text</p>');
});

test('a slow engine load for an old text publishes only the latest text', async () => {
  const doc = Document.fromText('a.md', '');
  scheduler.schedule(request(doc, { text: 'old' }));
  scheduler.schedule(request(doc, { text: 'new' }));
  await settle();
  expect(engine.renders).toEqual(['new']);
});

test('a converter failure keeps the previous result on screen', async () => {
  await loaded();
  const doc = Document.fromText('a.md', 'fine');
  scheduler.schedule(request(doc));
  await settle();
  engine.failOn = 'broken';
  const logged = vi.spyOn(console, 'error').mockImplementation(() => {});
  scheduler.schedule(request(doc, { text: 'broken' }));
  await settle();
  expect(scheduler.result.html).toBe('<p>fine</p>');
  expect(toasts.map(([message]) => message)).toEqual(['Part of this document could not be displayed.']);
  expect(logged).toHaveBeenCalledOnce();
  logged.mockRestore();
});

describe('sanitizer', () => {
  test('a document with HTML waits for the sanitizer and then renders again', async () => {
    scheduler.schedule(request(Document.fromText('a.md', '<b>x</b>')));
    await settle();
    expect(scheduler.result).toEqual(emptyRenderResult());
    engine.sanitizerLoad.resolve();
    await settle();
    expect(engine.renders).toEqual(['<b>x</b>', '<b>x</b>']);
    expect(scheduler.result.html).toBe('<p><b>x</b></p>');
  });

  test('a sanitizer that cannot load shows nothing of the document and says why', async () => {
    const doc = Document.fromText('a.md', '<b>x</b>');
    scheduler.schedule(request(doc));
    await settle();
    engine.sanitizerLoad.reject(new Error('offline'));
    await settle();
    expect(scheduler.result.html).toBe('');
    expect(scheduler.resultDoc).toBe(doc);
    expect(toasts).toEqual([['This document contains HTML and the safety filter could not be loaded, so it is not shown. Restart Nivra to try again.', 'error', 9000]]);
  });
});

describe('math', () => {
  test('a slow math load renders once after 400 ms as text, and again typeset; a later math document once', async () => {
    await loaded();
    const first = Document.fromText('a.md', '$$x$$');
    scheduler.schedule(request(first));
    await vi.advanceTimersByTimeAsync(399);
    expect(engine.renders).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(engine.renders).toEqual(['$$x$$']);
    expect(scheduler.result.needsMath).toBe(true);
    expect(first.renderCache).toBeNull();
    engine.mathLoad.resolve();
    await settle();
    expect(engine.renders).toEqual(['$$x$$', '$$x$$']);
    expect(scheduler.result.needsMath).toBe(false);
    expect(first.renderCache).not.toBeNull();
    scheduler.schedule(request(Document.fromText('b.md', '$$y$$')));
    await settle();
    expect(engine.renders).toEqual(['$$x$$', '$$x$$', '$$y$$']);
  });

  test('a quick math load renders the first math document once', async () => {
    await loaded();
    scheduler.schedule(request(Document.fromText('a.md', '$$x$$')));
    engine.mathLoad.resolve();
    await vi.advanceTimersByTimeAsync(1000);
    expect(engine.renders).toEqual(['$$x$$']);
  });

  test('a failed math load is reported once and final; the formulas stay text and are cached', async () => {
    await loaded();
    const doc = Document.fromText('a.md', '$$x$$');
    scheduler.schedule(request(doc));
    engine.mathLoad.reject(new Error('offline'));
    await vi.advanceTimersByTimeAsync(1000);
    scheduler.schedule(request(Document.fromText('b.md', '$$y$$')));
    await vi.advanceTimersByTimeAsync(1000);
    expect(engine.renders).toEqual(['$$x$$', '$$y$$']);
    expect(toasts.map(([message]) => message)).toEqual(['Math formulas could not be loaded. They are shown as plain text.']);
    expect(doc.renderCache).not.toBeNull();
  });

  test('typing in a document already shown does not look through its text for math', async () => {
    await loaded();
    const doc = Document.fromText('a.md', 'plain');
    scheduler.schedule(request(doc));
    await settle();
    const looks = vi.spyOn(engine, 'looksLikeMath');
    for (const text of ['plain text', 'plain text and $$x$$']) {
      scheduler.schedule(request(doc, { text, immediate: false }));
      await vi.advanceTimersByTimeAsync(1000);
    }
    expect(looks).not.toHaveBeenCalled();
    expect(engine.renders).toEqual(['plain', 'plain text', 'plain text and $$x$$']);
    engine.mathLoad.resolve();
    await settle();
    expect(engine.renders.at(-1)).toBe('plain text and $$x$$');
    expect(scheduler.result.needsMath).toBe(false);
  });

  test('with math off nothing waits', async () => {
    await loaded();
    scheduler.schedule(request(Document.fromText('a.md', '$$x$$'), { math: false }));
    expect(engine.renders).toEqual(['$$x$$']);
  });
});

test('the duration of the last fresh render is kept', async () => {
  await loaded();
  expect(scheduler.lastDuration).toBeNull();
  scheduler.schedule(request(Document.fromText('a.md', 'x')));
  await settle();
  expect(scheduler.lastDuration).toBe(0);
});

describe('an asynchronous engine', () => {
  test('a render that finishes after a newer request publishes nothing and is not cached', async () => {
    await loaded();
    const a = Document.fromText('a.md', 'A');
    const b = Document.fromText('b.md', 'B');
    engine.held = deferred();
    scheduler.schedule(request(a));
    engine.held = null;
    scheduler.schedule(request(b));
    await settle();
    expect(scheduler.resultDoc).toBe(b);
    expect(a.renderCache).toBeNull();
  });

  test('a render the engine reports as superseded publishes nothing', async () => {
    await loaded();
    const doc = Document.fromText('a.md', 'old');
    engine.superseded = 'old';
    scheduler.schedule(request(doc));
    await settle();
    expect(scheduler.resultDoc).toBeNull();
    expect(doc.renderCache).toBeNull();
  });

  test('a converter failure after a newer request is not reported', async () => {
    await loaded();
    engine.failOn = 'broken';
    engine.held = deferred();
    scheduler.schedule(request(Document.fromText('a.md', 'broken')));
    scheduler.schedule(request(Document.fromText('b.md', 'fine')));
    engine.held.resolve();
    await settle();
    expect(toasts).toEqual([]);
    expect(scheduler.result.html).toBe('<p>fine</p>');
  });
});

describe('first part', () => {
  const long = 'long first\nsecond\nthird\nfourth';

  test.each([
    {
      how: 'shows while the whole of a document not on screen is under way, then gives way to it',
      shownBefore: false,
      topLine: 0,
      firstShown: '<p>long first</p>',
    },
    { how: 'is not shown for the document already on screen', shownBefore: true, topLine: 0, firstShown: null },
    { how: 'is not shown when the scroll line lies beyond its first half', shownBefore: false, topLine: 2, firstShown: null },
  ])('$how', async ({ shownBefore, topLine, firstShown }) => {
    await loaded();
    const doc = Document.fromText('a.md', long);
    doc.topLine = topLine;
    if (shownBefore) {
      scheduler.schedule(request(doc, { text: 'short' }));
      await settle();
    }
    engine.held = deferred();
    scheduler.schedule(request(doc));
    await settle();
    const before = shownBefore ? '<p>short</p>' : '';
    expect(scheduler.shown.result.html).toBe(firstShown ?? before);
    if (firstShown) {
      expect(scheduler.shown.doc).toBe(doc);
      expect(scheduler.shown.text).toBe(long);
    }
    expect(scheduler.result.html).toBe(before);
    engine.held.resolve();
    await settle();
    expect(scheduler.shown).toEqual({ doc, text: long, result: scheduler.result });
    expect(scheduler.result.html).toBe(`<p>${long}</p>`);
    expect(scheduler.result.outline).toHaveLength(1);
  });

  test('of a request that is no longer the latest is not shown', async () => {
    await loaded();
    const other = Document.fromText('b.md', 'B');
    const doc = Document.fromText('a.md', long);
    engine.held = deferred();
    let firstPart: ((result: RenderResult) => void) | undefined;
    const render = engine.renderMarkdown.bind(engine);
    engine.renderMarkdown = (text, options, onFirstPart) => {
      firstPart ??= onFirstPart;
      return render(text, { ...options }, undefined);
    };
    scheduler.schedule(request(doc));
    scheduler.schedule(request(other));
    firstPart!({ ...emptyRenderResult(), html: '<p>late</p>', lineCount: 1 });
    expect(scheduler.shown.result.html).toBe('');
  });

  test('is taken down when the whole fails', async () => {
    await loaded();
    const doc = Document.fromText('a.md', long);
    engine.failOn = long;
    const logged = vi.spyOn(console, 'error').mockImplementation(() => {});
    scheduler.schedule(request(doc));
    await settle();
    expect(scheduler.shown.result.html).toBe('');
    expect(toasts.map(([message]) => message)).toEqual(['Part of this document could not be displayed.']);
    logged.mockRestore();
  });
});

test('a new render of the same document keeps the published outline while its headings stay the same', async () => {
  await loaded();
  const doc = Document.fromText('a.md', '');
  scheduler.schedule(request(doc, { text: 'one' }));
  await settle();
  const outline = scheduler.result.outline;
  scheduler.schedule(request(doc, { text: 'two' }));
  await settle();
  expect(scheduler.result.html).toBe('<p>two</p>');
  expect(scheduler.result.outline).toBe(outline);
  engine.outline = [{ id: 'h-other', text: 'other', level: 1, line: 0, pseudo: false }];
  scheduler.schedule(request(doc, { text: 'three' }));
  await settle();
  expect(scheduler.result.outline).toEqual(engine.outline);
  const shown = scheduler.result.outline;
  scheduler.schedule(request(Document.fromText('b.md', ''), { text: 'four' }));
  await settle();
  expect(scheduler.result.outline).toEqual(shown);
  expect(scheduler.result.outline).not.toBe(shown);
});

describe('rendering now', () => {
  /** Whether `renderNow` has resolved by the time the loop has run everything due. */
  async function renderedNow(): Promise<() => boolean> {
    let done = false;
    void scheduler.renderNow().then(() => (done = true));
    await settle();
    return () => done;
  }

  test('a render waiting for the typing delay runs at once and is published when it resolves', async () => {
    await loaded();
    const doc = Document.fromText('a.md', 'one');
    scheduler.schedule(request(doc));
    await settle();
    scheduler.schedule(request(doc, { text: 'one two', immediate: false }));
    const done = await renderedNow();
    expect([done(), scheduler.resultText, scheduler.result.html]).toEqual([true, 'one two', '<p>one two</p>']);
  });

  test('a render under way resolves it only once that render is published', async () => {
    await loaded();
    const [a, b] = [Document.fromText('a.md', 'A'), Document.fromText('b.md', 'B')];
    scheduler.schedule(request(a));
    await settle();
    engine.held = deferred();
    scheduler.schedule(request(b));
    const done = await renderedNow();
    expect([done(), scheduler.resultDoc]).toEqual([false, a]);
    engine.held.resolve();
    await settle();
    expect([done(), scheduler.resultDoc]).toEqual([true, b]);
  });

  test.each([
    ['the converter fails', () => (engine.failOn = 'broken')],
    ['the engine cannot load', () => (failEngineLoad = true)],
  ])('it still resolves when %s', async (_, fail) => {
    fail();
    vi.spyOn(console, 'error').mockImplementation(() => {});
    if (!failEngineLoad) await loaded();
    scheduler.schedule(request(Document.fromText('a.md', 'broken'), { immediate: false }));
    expect((await renderedNow())()).toBe(true);
    vi.mocked(console.error).mockRestore();
  });

  test('it resolves at once when the latest text is already published', async () => {
    await loaded();
    scheduler.schedule(request(Document.fromText('a.md', 'shown')));
    await settle();
    expect((await renderedNow())()).toBe(true);
    expect(engine.renders).toEqual(['shown']);
  });
});
