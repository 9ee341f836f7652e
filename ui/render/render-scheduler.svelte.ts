import type { Document } from '../model/document.svelte';
import type { ToastTone } from '../model/notices';
import { launchTiming } from '../platform/launch-timing';
import { pageEngine } from './page-engine';
import type { RenderEngine } from './render-engine';
import { emptyRenderResult, type OutlineEntry, type RenderResult } from './render-result';

/** What the shell asks to have rendered. */
export interface RenderRequest {
  doc: Document | null;
  text: string;
  boldAsHeadings: boolean;
  math: boolean;
  /** Render now instead of after the typing delay. */
  immediate: boolean;
}

/** What a document keeps of its last render, in its `renderCache`. */
export interface RenderCacheEntry {
  text: string;
  boldAsHeadings: boolean;
  math: boolean;
  result: RenderResult;
}

/** A render result with the document and the text it was rendered from. */
export interface ShownRender {
  doc: Document | null;
  text: string;
  result: RenderResult;
}

export interface SchedulerEnvironment {
  loadEngine(): Promise<RenderEngine>;
  toast(message: string, tone: ToastTone, duration?: number): void;
  mark(step: string): void;
  /** Records how long a render took, from `start`, for a text of `characters`. */
  measure(start: number, characters: number): void;
  now(): number;
}

export const CACHED_DOCUMENTS = 8;
// How many times less the page's part of a render costs than converting the text, per character.
const PAGE_SHARE = 10;
export const MATH_WAIT_MS = 400;

/**
 * The typing delay for a render of so many characters (the text, or the changes to a text
 * the worker keeps): longer ones wait for longer pauses.
 */
export function renderDelay(length: number): number {
  if (length > 400_000) return 700;
  if (length > 100_000) return 350;
  return 140;
}

function sameOutline(a: readonly OutlineEntry[], b: readonly OutlineEntry[]): boolean {
  return (
    a.length === b.length &&
    a.every(
      (entry, index) =>
        entry.id === b[index].id && entry.text === b[index].text && entry.level === b[index].level && entry.line === b[index].line && entry.pseudo === b[index].pseudo,
    )
  );
}

function cacheOf(doc: Document | null): RenderCacheEntry | null {
  return (doc?.renderCache as RenderCacheEntry | null | undefined) ?? null;
}

/**
 * Decides when the active Markdown document is rendered, keeps the last result of recent
 * documents and publishes one current result. Every asynchronous continuation first checks
 * that its request is still the latest, so a slow load for an old text never wins.
 */
export class RenderScheduler {
  readonly #env: SchedulerEnvironment;
  #result = $state.raw<RenderResult>(emptyRenderResult());
  #resultDoc = $state.raw<Document | null>(null);
  #resultText = '';
  #firstPart = $state.raw<ShownRender | null>(null);
  #lastDuration = $state<number | null>(null);
  #timer: ReturnType<typeof setTimeout> | null = null;
  #latest: RenderRequest | null = null;
  /** The version of the document's text the latest request holds, when it holds the document's text. */
  #latestVersion: number | null = null;
  /** The document and version last sent to be rendered: typing after it is converted again only where it changed. */
  #sent: { doc: Document; version: number } | null = null;
  /** The request whose whole result is published. */
  #publishedRequest: RenderRequest | null = null;
  /** Waiting for the latest request to be published or to fail. */
  #settling: (() => void)[] = [];
  #engine: RenderEngine | null = null;
  #engineLoad: Promise<RenderEngine> | null = null;
  #mathLoad: Promise<void> | null = null;
  #mathFailed = false;
  #waitedForMath = false;
  #recent: Document[] = [];

  constructor(env: SchedulerEnvironment) {
    this.#env = env;
  }

  get result(): RenderResult {
    return this.#result;
  }

  /** The text the published result was rendered from. */
  get resultText(): string {
    return this.#resultText;
  }

  /** The document the published result belongs to. */
  get resultDoc(): Document | null {
    return this.#resultDoc;
  }

  /**
   * What the reader shows: the published result, or while a long document's first render is
   * under way, its first part. The outline and the statistics come only from `result`.
   */
  get shown(): ShownRender {
    return this.#firstPart ?? { doc: this.#resultDoc, text: this.#resultText, result: this.#result };
  }

  /** Milliseconds the last fresh render took; null before the first. */
  get lastDuration(): number | null {
    return this.#lastDuration;
  }

  // What a render of the request costs, in characters: when the changes since the version
  // last sent are known, the worker converts again only where they are, but the page still
  // takes in the whole HTML, which costs about a tenth of converting the whole text.
  #changedLength(request: RenderRequest): number {
    const sent = this.#sent;
    const version = this.#latestVersion;
    const whole = request.text.length;
    if (!sent || sent.doc !== request.doc || version === null) return whole;
    const edits = sent.doc.editsBetween(sent.version, version);
    if (!edits) return whole;
    return Math.max(
      whole / PAGE_SHARE,
      edits.reduce((sum, { from, to, insert }) => sum + (to - from) + insert.length, 0),
    );
  }

  schedule(request: RenderRequest): void {
    this.#latest = request;
    this.#latestVersion = request.doc && request.text === request.doc.text ? request.doc.textVersion : null;
    if (this.#timer !== null) clearTimeout(this.#timer);
    this.#timer = null;
    if (request.immediate) {
      this.run();
      return;
    }
    this.#timer = setTimeout(
      () => {
        this.#timer = null;
        this.run();
      },
      renderDelay(this.#changedLength(request)),
    );
  }

  /**
   * Runs a render that waits for the typing delay at once, and resolves once the latest
   * request's whole result is published or its render has failed.
   */
  renderNow(): Promise<void> {
    const request = this.#latest;
    if (!request || (this.#publishedRequest === request && this.#firstPart === null)) return Promise.resolve();
    const settled = new Promise<void>((resolve) => this.#settling.push(resolve));
    if (this.#timer !== null) {
      clearTimeout(this.#timer);
      this.#timer = null;
      this.run();
    }
    return settled;
  }

  #settle(): void {
    const settling = this.#settling;
    this.#settling = [];
    for (const resolve of settling) resolve();
  }

  run(): void {
    const request = this.#latest;
    if (!request) return;
    const { doc, text, boldAsHeadings, math } = request;
    const again = () => {
      if (this.#latest === request) this.run();
    };

    const cached = cacheOf(doc);
    if (doc && cached && cached.text === text && cached.boldAsHeadings === boldAsHeadings && cached.math === math) {
      this.#publish(request, cached.result);
      this.#touch(doc);
      return;
    }

    const engine = this.#engine;
    if (!engine) {
      if (text === '') {
        this.#publish(request, emptyRenderResult());
        return;
      }
      this.#loadEngine().then(again, () => {
        this.#env.toast('The document viewer could not be loaded. Restart Nivra to try again.', 'error');
        if (this.#latest === request) this.#settle();
      });
      return;
    }

    // A document's first render waits a moment for math it seems to hold, so it is typeset at
    // once. A later one, after typing, is not held up by a look through the whole text: should
    // math appear, the result says so and math is loaded then.
    const first = doc !== this.#resultDoc;
    if (math && first && !this.#mathFailed && !engine.isMathLoaded() && !this.#waitedForMath && engine.looksLikeMath(text)) {
      this.#waitedForMath = true;
      let resumed = false;
      const resume = () => {
        if (resumed) return;
        resumed = true;
        again();
      };
      this.loadMath().then(resume, resume);
      setTimeout(resume, MATH_WAIT_MS);
      return;
    }

    const start = this.#env.now();
    // A long document the reader does not show yet shows its first part as soon as it is there.
    const onFirstPart = doc && doc !== this.#resultDoc ? (part: RenderResult) => this.#showFirstPart(request, part) : undefined;
    const version = this.#latestVersion;
    const source = doc && version !== null ? { key: doc, version, editsSince: (from: number) => doc.editsBetween(from, version) } : undefined;
    this.#sent = doc && version !== null ? { doc, version } : null;
    engine.renderMarkdown(text, { boldAsHeadings, math }, onFirstPart, source).then(
      (result) => {
        if (result && this.#latest === request) this.#rendered(request, engine, result, start);
      },
      (error: unknown) => {
        if (this.#latest !== request) return;
        console.error(error);
        this.#firstPart = null;
        this.#env.toast('Part of this document could not be displayed.', 'error');
        this.#settle();
      },
    );
  }

  #rendered(request: RenderRequest, engine: RenderEngine, result: RenderResult, start: number): void {
    const { doc, text, boldAsHeadings, math } = request;
    const again = () => {
      if (this.#latest === request) this.run();
    };
    if (result.needsSanitizer) {
      engine.loadSanitizer().then(again, () => {
        if (this.#latest !== request) return;
        this.#env.toast('This document contains HTML and the safety filter could not be loaded, so it is not shown. Restart Nivra to try again.', 'error', 9000);
        this.#publish(request, result);
      });
      return;
    }

    this.#publish(request, result);
    this.#env.mark('rendered');
    // After a failed math load the formulas stay source text for the run, so such a result is final.
    const awaitsMath = result.needsMath && !this.#mathFailed;
    if (doc && !awaitsMath) this.#store(doc, { text, boldAsHeadings, math, result });
    this.#lastDuration = Math.round(this.#env.now() - start);
    this.#env.measure(start, text.length);
    if (awaitsMath) this.loadMath().then(again, () => {});
  }

  /**
   * Shows a first part unless the request is no longer the latest, or the document's stored
   * scroll line lies beyond its first half: the reader scrolls there once, on the first
   * content it shows, and the whole will not move it again.
   */
  #showFirstPart(request: RenderRequest, result: RenderResult): void {
    const { doc, text } = request;
    if (this.#latest !== request || !doc || result.needsSanitizer) return;
    if (doc.topLine > result.lineCount / 2) return;
    this.#firstPart = { doc, text, result };
  }

  /** Loads the engine and then the sanitizer, so the first render does not wait for them. */
  warmUp(): void {
    this.#loadEngine()
      .then((engine) => engine.loadSanitizer())
      .catch(() => {});
  }

  /** The one math load of the run; its failure is final and reported once. */
  loadMath(): Promise<void> {
    this.#mathLoad ??= this.#loadEngine()
      .then((engine) => engine.loadMath())
      .catch((error: unknown) => {
        this.#mathFailed = true;
        this.#env.toast('Math formulas could not be loaded. They are shown as plain text.', 'error');
        throw error;
      });
    return this.#mathLoad;
  }

  #loadEngine(): Promise<RenderEngine> {
    if (this.#engine) return Promise.resolve(this.#engine);
    this.#engineLoad ??= this.#env.loadEngine().then(
      (engine) => {
        this.#engine = engine;
        this.#env.mark('engine-loaded');
        return engine;
      },
      (error: unknown) => {
        this.#engineLoad = null;
        throw error;
      },
    );
    return this.#engineLoad;
  }

  #publish(request: RenderRequest, result: RenderResult): void {
    const { doc, text } = request;
    // A render that left the headings as they were keeps the outline published before, so
    // the outline pane and what derives from it are not worked out again after every pause
    // in typing (thousands of rows in a long document).
    const kept = doc === this.#resultDoc && sameOutline(result.outline, this.#result.outline);
    this.#firstPart = null;
    this.#resultText = text;
    this.#resultDoc = doc;
    this.#result = kept ? { ...result, outline: this.#result.outline } : result;
    this.#publishedRequest = request;
    if (this.#latest === request) this.#settle();
  }

  /**
   * Drops the cached renders of documents that are no longer open, so closed tabs free their
   * place; the published result and any render still to come of a closed document go too,
   * since with no tab left nothing would replace them.
   */
  keepOnly(open: readonly Document[]): void {
    const closed = (doc: Document | null | undefined) => doc != null && !open.includes(doc);
    if (closed(this.#latest?.doc)) {
      if (this.#timer !== null) clearTimeout(this.#timer);
      this.#timer = null;
      this.#latest = null;
      this.#settle();
    }
    if (closed(this.#resultDoc) || closed(this.#firstPart?.doc)) {
      this.#firstPart = null;
      this.#result = emptyRenderResult();
      this.#resultText = '';
      this.#resultDoc = null;
      this.#publishedRequest = null;
    }
    const kept = this.#recent.filter((doc) => open.includes(doc));
    if (kept.length === this.#recent.length) return;
    for (const doc of this.#recent) if (!kept.includes(doc)) doc.renderCache = null;
    this.#recent = kept;
  }

  #touch(doc: Document): void {
    this.#recent = [...this.#recent.filter((other) => other !== doc), doc];
  }

  #store(doc: Document, entry: RenderCacheEntry): void {
    doc.renderCache = entry;
    this.#touch(doc);
    while (this.#recent.length > CACHED_DOCUMENTS) {
      const [oldest, ...rest] = this.#recent;
      oldest.renderCache = null;
      this.#recent = rest;
    }
  }
}

// The page's side of the engine is small and imported with the shell, so that warming up
// starts the render worker at once rather than after a module fetch while the shell mounts.
async function loadEngine(): Promise<RenderEngine> {
  return pageEngine();
}

function measure(start: number, characters: number): void {
  try {
    performance.measure('nivra:render', { start, detail: characters });
  } catch {
    // Timing must never break rendering.
  }
}

/** A scheduler over the real engine and the page's clock, telling the user through `toast`. */
export function pageRenderScheduler(toast: SchedulerEnvironment['toast']): RenderScheduler {
  return new RenderScheduler({
    loadEngine,
    toast,
    mark: (step) => launchTiming.mark(step),
    measure,
    now: () => performance.now(),
  });
}
