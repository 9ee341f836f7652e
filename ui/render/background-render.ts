import type { TextEdit } from '../model/text-change';
import { receivedText, sentBuffers, TextPieceDecoder, TextPieceEncoder } from '../text/sent-text';
import { patchedBlocks } from './block-patch';
import type { RenderSource } from './render-engine';
import type { PostedPart, RenderWorkerAnswer, RenderWorkerRequest } from './render-messages';
import type { Conversion, RenderOptions } from './render-result';
import { sliceDeadline } from '../tasks/slices';

/** The part of a `Worker` the background renderer uses. */
export interface RenderWorkerPort {
  postMessage(request: RenderWorkerRequest, transfer: Transferable[]): void;
  terminate(): void;
  onmessage: ((event: MessageEvent<RenderWorkerAnswer>) => void) | null;
  onerror: ((event: ErrorEvent) => void) | null;
}

export interface BackgroundRenderEnvironment {
  /** Starts the worker; may throw. */
  createWorker(): RenderWorkerPort;
  /** Whether math is loaded on the page, so the worker typesets formulas too. */
  typeset(): boolean;
  /**
   * Resolves once the page has had a chance to paint: between a first part and the whole,
   * and between the pieces of a long text on its way to the worker.
   */
  pause(): Promise<void>;
  /**
   * Calls `end` once the worker has been idle for a while, unless the returned cancel comes
   * first; `characters` is the length of the last text it converted.
   */
  whenIdle(end: () => void, characters: number): () => void;
  /** The page's clock, in ms. */
  now(): number;
}

interface Job {
  id: number;
  text: string;
  options: RenderOptions;
  source: RenderSource | null;
  onFirstPart: ((conversion: Conversion) => void) | null;
  resolve(conversion: Conversion | null): void;
  reject(error: Error): void;
}

/**
 * Converts Markdown on one lazily started worker. Only the latest request matters: one is
 * converted at a time, a request waiting for its turn is dropped when a newer one comes, and
 * the answers of a request that is no longer the latest are dropped too (it resolves to
 * null). A worker that cannot start or that fails is given up for good, and the page's
 * thread converts the latest request and every later one, as it did before workers. A
 * worker that has been idle for a while after an answer is ended, which gives back its heap
 * (the last texts, their tokens and HTML); the next request starts a new one. Owned by the
 * UI thread.
 */
export class BackgroundRenderer {
  readonly #env: BackgroundRenderEnvironment;
  #worker: RenderWorkerPort | null = null;
  #disabled = false;
  #lastId = 0;
  #running: Job | null = null;
  #waiting: Job | null = null;
  #cancelIdleEnd: (() => void) | null = null;
  #lastCharacters = 0;
  /** The document text the worker keeps, as of the last request posted: later ones send the edits since. */
  #kept: { key: object; version: number; options: string; last: Conversion | null } | null = null;
  /** The answers received, handled in order: a long one is decoded over several tasks. */
  #answers: Promise<void> = Promise.resolve();

  constructor(env: BackgroundRenderEnvironment) {
    this.#env = env;
  }

  /** Starts the worker ahead of the first request, so its code is loaded by then. */
  warmUp(): void {
    this.#startedWorker();
  }

  /**
   * Converts a text, calling `onFirstPart` with the first part of a long one while the whole
   * is under way. Resolves to the whole, or to null once a later request has superseded it;
   * rejects when the converter fails on the text.
   */
  convert(text: string, options: RenderOptions, onFirstPart?: (conversion: Conversion) => void, source?: RenderSource): Promise<Conversion | null> {
    return new Promise((resolve, reject) => {
      const job: Job = { id: ++this.#lastId, text, options, source: source ?? null, onFirstPart: onFirstPart ?? null, resolve, reject };
      this.#waiting?.resolve(null);
      this.#waiting = job;
      if (!this.#running) this.#next();
    });
  }

  #isLatest(job: Job): boolean {
    return job.id === this.#lastId;
  }

  #next(): void {
    const job = this.#waiting;
    this.#waiting = null;
    this.#running = job;
    this.#cancelIdleEnd?.();
    this.#cancelIdleEnd = null;
    if (!job) {
      this.#endWhenIdle();
      return;
    }
    const worker = this.#startedWorker();
    if (worker) void this.#send(job, worker);
    else void this.#convertHere(job);
  }

  /** Whether the slice begun now still has time left; asked after each piece. */
  #slice(): () => boolean {
    return sliceDeadline(() => this.#env.now());
  }

  // The edits since the version of the document the worker keeps, when it keeps the job's
  // document with the same options and those edits are known.
  #edits(job: Job, options: string): readonly TextEdit[] | null {
    const kept = this.#kept;
    if (!job.source || !kept?.last || kept.key !== job.source.key || kept.options !== options || kept.version > job.source.version) return null;
    return job.source.editsSince(kept.version);
  }

  // A worker that keeps the job's document is sent the edits since; otherwise the text is
  // sent, encoded a slice at a time with a paint between slices, so that encoding a long
  // text does not hold back the frame of a key typed meanwhile. A request superseded by
  // then is not sent at all.
  async #send(job: Job, worker: RenderWorkerPort): Promise<void> {
    const typeset = this.#env.typeset();
    const options = JSON.stringify([job.options.boldAsHeadings, job.options.math, typeset]);
    const edits = this.#edits(job, options);
    const kept = job.source ? { key: job.source.key, version: job.source.version, options, last: edits ? (this.#kept?.last ?? null) : null } : null;
    if (edits) {
      try {
        worker.postMessage({ id: job.id, text: null, edits, options: job.options, typeset, firstPart: false }, []);
        this.#kept = kept;
      } catch {
        this.#abandonWorker();
      }
      return;
    }
    const encoder = new TextPieceEncoder(job.text);
    encoder.advance(this.#slice());
    while (!encoder.done) {
      await this.#env.pause();
      if (this.#running !== job || this.#worker !== worker) return;
      encoder.advance(this.#slice());
    }
    if (!this.#isLatest(job)) {
      this.#finish(job, () => job.resolve(null));
      return;
    }
    const text = encoder.result();
    try {
      worker.postMessage({ id: job.id, text, options: job.options, typeset, firstPart: job.onFirstPart !== null }, sentBuffers(text));
      this.#kept = kept;
    } catch {
      this.#abandonWorker();
    }
  }

  #startedWorker(): RenderWorkerPort | null {
    if (this.#worker || this.#disabled) return this.#worker;
    try {
      const worker = this.#env.createWorker();
      worker.onmessage = (event) => this.#receive(event.data);
      worker.onerror = (event) => {
        // The page's thread takes over; the page's error handler has nothing to add.
        event.preventDefault();
        this.#abandonWorker();
      };
      this.#worker = worker;
    } catch {
      this.#disabled = true;
    }
    return this.#worker;
  }

  #endWhenIdle(): void {
    const worker = this.#worker;
    if (!worker) return;
    this.#cancelIdleEnd = this.#env.whenIdle(() => {
      this.#cancelIdleEnd = null;
      worker.terminate();
      this.#worker = null;
      this.#kept = null;
    }, this.#lastCharacters);
  }

  #receive(answer: RenderWorkerAnswer): void {
    // A failure in one answer's handling must not stop the answers after it.
    this.#answers = this.#answers.then(() => this.#handle(answer)).catch((error: unknown) => console.error(error));
  }

  async #handle(answer: RenderWorkerAnswer): Promise<void> {
    const job = this.#running;
    if (!job || answer.id !== job.id) return;
    switch (answer.part) {
      case 'unavailable':
        this.#abandonWorker();
        return;
      case 'resend':
        this.#kept = null;
        if (this.#worker) void this.#send(job, this.#worker);
        return;
      case 'first': {
        const conversion = await this.#decoded(job, answer);
        if (conversion && this.#isLatest(job)) job.onFirstPart?.(conversion);
        return;
      }
      case 'whole': {
        const conversion = await this.#decoded(job, answer);
        if (this.#kept) this.#kept.last = conversion;
        if (conversion) this.#finish(job, () => job.resolve(conversion));
        return;
      }
      case 'patch': {
        // The worker's text moved on whether or not the job is still wanted, and the last
        // answer with it.
        const last = this.#kept?.last;
        if (!last) {
          this.#kept = null;
          this.#finish(job, () => job.resolve(null));
          return;
        }
        const runs = answer.replaced.map((run) => ({ ...run, html: receivedText(run.html) }));
        const runShapes = runs.map(({ from, removed, blocks, shift }) => ({ from, removed, added: blocks.starts.length, shift }));
        const patchOf = last.blocks && { previous: last.blocks, runs: runShapes };
        const conversion: Conversion = { ...answer.conversion, ...patchedBlocks(last, runs), patchOf };
        if (this.#kept) this.#kept.last = conversion;
        this.#finish(job, () => job.resolve(conversion));
        return;
      }
      case 'failed':
        this.#kept = null;
        this.#finish(job, () => job.reject(new Error(answer.message)));
        return;
    }
  }

  // The HTML of a long document is decoded a slice at a time with a paint between slices;
  // null when the job stopped running meanwhile.
  async #decoded(job: Job, { conversion, html }: PostedPart): Promise<Conversion | null> {
    const decoder = new TextPieceDecoder(html);
    decoder.advance(this.#slice());
    while (!decoder.done) {
      await this.#env.pause();
      if (this.#running !== job) return null;
      decoder.advance(this.#slice());
    }
    return { ...conversion, html: decoder.result() };
  }

  #finish(job: Job, settle: () => void): void {
    this.#running = null;
    this.#lastCharacters = job.text.length;
    if (this.#isLatest(job)) settle();
    else job.resolve(null);
    this.#next();
  }

  #abandonWorker(): void {
    this.#disabled = true;
    this.#kept = null;
    this.#worker?.terminate();
    this.#worker = null;
    const running = this.#running;
    if (running && this.#waiting) running.resolve(null);
    else if (running) this.#waiting = running;
    this.#running = null;
    this.#next();
  }

  /**
   * The same conversions on the page's thread, with a pause for painting after a first part.
   * The converter is loaded only then: with a worker, the page never compiles it.
   */
  async #convertHere(job: Job): Promise<void> {
    try {
      const { conversions } = await import('./render-protocol');
      for (const { part, conversion } of conversions(job.text, job.options, job.onFirstPart !== null)) {
        if (!this.#isLatest(job)) break;
        if (part === 'whole') {
          this.#finish(job, () => job.resolve(conversion));
          return;
        }
        job.onFirstPart?.(conversion);
        await this.#env.pause();
      }
      this.#finish(job, () => job.resolve(null));
    } catch (error) {
      this.#finish(job, () => job.reject(error instanceof Error ? error : new Error(String(error))));
    }
  }
}
