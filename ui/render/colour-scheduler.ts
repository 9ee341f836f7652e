import type { ColourAnswer, ColourRequest } from './colour-messages';
import { FifoCache } from './fifo-cache';

/**
 * How long the worker may take over one block before it is ended. The slowest ordinary code
 * measured in the program, a 59,000-character Java block (the longest the reader colours is
 * 60,000), took about 100 ms, so ordinary code stays well inside even on a busy machine and
 * an export colours it the same every time; the grammars that go superlinear on a long line
 * take seconds by then, and end plain.
 */
export const COLOUR_BUDGET_MS = 500;

/**
 * A timer this late says the page's thread was busy, and the worker's answer may be waiting
 * behind it; the block is given one more turn this long before its worker is ended.
 */
const LATE_MS = 50;

/** A worker that has coloured nothing for this long is ended, which gives back its heap. */
export const COLOUR_IDLE_MS = 30_000;

/** The part of a `Worker` the colour scheduler uses. */
export interface ColourWorkerPort {
  postMessage(request: ColourRequest): void;
  terminate(): void;
  onmessage: ((event: MessageEvent<ColourAnswer>) => void) | null;
  onerror: ((event: ErrorEvent) => void) | null;
}

export interface ColourEnvironment {
  /** Starts a colouring worker; may throw. */
  createWorker(): ColourWorkerPort;
  /** Calls `fire` after `ms`, unless the returned cancel comes first. */
  after(ms: number, fire: () => void): () => void;
  /** The page's clock, in ms. */
  now(): number;
}

/**
 * How a block's colouring ended: its HTML; plain, as the highlighter does not know its
 * language; abandoned, as it ran past its budget or took its worker down with it;
 * unavailable, as no worker could load the highlighter; or dropped, as nobody wanted it any
 * more when its turn came.
 */
export type ColourOutcome = { html: string } | 'plain' | 'abandoned' | 'unavailable' | 'dropped';

interface Waiter {
  wanted(): boolean;
  resolve(outcome: ColourOutcome): void;
}

interface Job {
  id: number;
  key: string;
  language: string;
  text: string;
  waiters: Waiter[];
  /** Whether the block was given its one more turn after a late timer. */
  graced: boolean;
}

/**
 * Colours code blocks on a worker, one block at a time and each within a budget: a worker
 * that runs past it is ended and a fresh one takes the next block, so the page never waits on
 * a grammar that goes superlinear and the blocks behind it wait at most the budget. Blocks
 * are coloured in the order asked; the same block asked for twice is coloured once. A block
 * nobody wants any more when its turn comes is dropped. A worker that cannot start or load
 * the highlighter leaves the waiting blocks unavailable and is forgotten, so the next block
 * asked for tries a new one. Owned by the UI thread.
 */
export class ColourScheduler {
  readonly #env: ColourEnvironment;
  #worker: ColourWorkerPort | null = null;
  #ready = false;
  #lastId = 0;
  readonly #queue: Job[] = [];
  readonly #jobs = new Map<string, Job>();
  #running: Job | null = null;
  /** The running block's budget, or the idle worker's end. */
  #cancelTimer: (() => void) | null = null;

  constructor(env: ColourEnvironment) {
    this.#env = env;
  }

  /** Colours `text` in `language` (lower-cased) once its turn comes, if `wanted` still holds then. */
  colour(language: string, text: string, wanted: () => boolean): Promise<ColourOutcome> {
    return new Promise((resolve) => {
      const key = FifoCache.key(language, text);
      let job = this.#jobs.get(key);
      if (!job) {
        job = { id: ++this.#lastId, key, language, text, waiters: [], graced: false };
        this.#jobs.set(key, job);
        this.#queue.push(job);
      }
      job.waiters.push({ wanted, resolve });
      this.#next();
    });
  }

  #next(): void {
    if (this.#running) return;
    this.#stopTimer();
    while (this.#queue.length > 0 && !this.#queue[0].waiters.some((waiter) => waiter.wanted())) {
      this.#settle(this.#queue.shift()!, 'dropped');
    }
    if (this.#queue.length === 0) {
      this.#endWhenIdle();
      return;
    }
    const worker = this.#startedWorker();
    if (!worker) {
      this.#settleQueued('unavailable');
      return;
    }
    // The worker's first message, that it has loaded the highlighter, asks again.
    if (!this.#ready) return;
    const job = this.#queue.shift()!;
    this.#running = job;
    worker.postMessage({ id: job.id, language: job.language, text: job.text });
    this.#startBudget(job, COLOUR_BUDGET_MS);
  }

  #startedWorker(): ColourWorkerPort | null {
    if (this.#worker) return this.#worker;
    let worker: ColourWorkerPort;
    try {
      worker = this.#env.createWorker();
    } catch (error) {
      console.warn('Code highlighting could not be loaded:', error);
      return null;
    }
    worker.onmessage = (event) => this.#receive(worker, event.data);
    worker.onerror = (event) => {
      // Handled here: the block is shown plain, or the blocks wait for the next attempt.
      event.preventDefault();
      this.#failed(worker, event);
    };
    this.#worker = worker;
    this.#ready = false;
    return worker;
  }

  #receive(worker: ColourWorkerPort, answer: ColourAnswer): void {
    if (worker !== this.#worker) return;
    if (answer.kind === 'ready') {
      this.#ready = true;
      this.#next();
      return;
    }
    const job = this.#running;
    if (!job || answer.id !== job.id) return;
    this.#running = null;
    this.#settle(job, answer.html === null ? 'plain' : { html: answer.html });
    this.#next();
  }

  #failed(worker: ColourWorkerPort, event: ErrorEvent): void {
    if (worker !== this.#worker) return;
    const loaded = this.#ready;
    this.#endWorker();
    if (!loaded) {
      console.warn('Code highlighting could not be loaded:', event.message);
      this.#settleQueued('unavailable');
      return;
    }
    this.#abandonRunning();
  }

  #startBudget(job: Job, ms: number): void {
    const deadline = this.#env.now() + ms;
    this.#cancelTimer = this.#env.after(ms, () => {
      this.#cancelTimer = null;
      if (this.#running !== job) return;
      if (!job.graced && this.#env.now() - deadline > LATE_MS) {
        job.graced = true;
        this.#startBudget(job, LATE_MS);
        return;
      }
      this.#endWorker();
      this.#abandonRunning();
    });
  }

  #abandonRunning(): void {
    const job = this.#running;
    this.#running = null;
    if (job) this.#settle(job, 'abandoned');
    this.#next();
  }

  #endWhenIdle(): void {
    if (!this.#worker) return;
    this.#cancelTimer = this.#env.after(COLOUR_IDLE_MS, () => {
      this.#cancelTimer = null;
      this.#endWorker();
    });
  }

  #stopTimer(): void {
    this.#cancelTimer?.();
    this.#cancelTimer = null;
  }

  #endWorker(): void {
    this.#stopTimer();
    const worker = this.#worker;
    this.#worker = null;
    this.#ready = false;
    if (!worker) return;
    worker.onmessage = null;
    worker.onerror = null;
    worker.terminate();
  }

  #settleQueued(outcome: ColourOutcome): void {
    for (const job of this.#queue.splice(0)) this.#settle(job, outcome);
  }

  #settle(job: Job, outcome: ColourOutcome): void {
    this.#jobs.delete(job.key);
    for (const waiter of job.waiters) waiter.resolve(outcome);
  }
}
