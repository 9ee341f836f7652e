import { parseJson } from './parse';
import type { JsonParseResult } from './tree';
import type { JsonWorkerAnswer, JsonWorkerRequest } from './worker-protocol';

/** The part of a `Worker` the background parser uses. */
export interface JsonWorkerPort {
  postMessage(request: JsonWorkerRequest): void;
  terminate(): void;
  onmessage: ((event: MessageEvent<JsonWorkerAnswer>) => void) | null;
  onerror: ((event: ErrorEvent) => void) | null;
}

interface Pending {
  text: string;
  resolve: (result: JsonParseResult) => void;
}

/**
 * Parses texts on one lazily created worker, matching answers to requests by id, so several
 * requests may be outstanding. A worker that can't start or that fails once is dropped for good
 * and every parse, including the outstanding ones, runs on the calling thread instead.
 * Owned by the UI thread.
 */
export class BackgroundJsonParser {
  private worker: JsonWorkerPort | null = null;
  private disabled = false;
  private lastId = 0;
  private readonly pending = new Map<number, Pending>();

  constructor(private readonly createWorker: () => JsonWorkerPort) {}

  parse(text: string): Promise<JsonParseResult> {
    const worker = this.startedWorker();
    if (!worker) return Promise.resolve(parseJson(text));
    const id = ++this.lastId;
    return new Promise((resolve) => {
      this.pending.set(id, { text, resolve });
      try {
        worker.postMessage({ id, text });
      } catch {
        this.abandonWorker();
      }
    });
  }

  private startedWorker(): JsonWorkerPort | null {
    if (this.worker || this.disabled) return this.worker;
    try {
      const worker = this.createWorker();
      worker.onmessage = (event) => this.receive(event.data);
      worker.onerror = (event) => {
        // The fallback covers the failure; the page's error handler has nothing to add.
        event.preventDefault();
        this.abandonWorker();
      };
      this.worker = worker;
    } catch {
      this.disabled = true;
    }
    return this.worker;
  }

  private receive(answer: JsonWorkerAnswer): void {
    const request = this.pending.get(answer.id);
    if (!request) return;
    this.pending.delete(answer.id);
    request.resolve(answer.ok ? { ok: true, tree: answer.tree } : { ok: false, error: answer.error });
  }

  private abandonWorker(): void {
    this.disabled = true;
    this.worker?.terminate();
    this.worker = null;
    const outstanding = [...this.pending.values()];
    this.pending.clear();
    for (const request of outstanding) request.resolve(parseJson(request.text));
  }
}

const shared = new BackgroundJsonParser(
  () => new Worker(new URL('./parse-worker.ts', import.meta.url), { type: 'module' }),
);

/** Parses `text` off the UI thread when a worker is available, else on it. */
export function parseJsonInBackground(text: string): Promise<JsonParseResult> {
  return shared.parse(text);
}
