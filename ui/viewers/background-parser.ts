import { nextTask, sliceDeadline } from '../tasks/slices';
import { receivedText, sentBuffers, TextPieceEncoder, type SentText } from '../text/sent-text';

/** What the UI posts to a parse worker: the text and the id its answer will carry. */
export interface ParseRequest {
  id: number;
  text: SentText;
}

/** The text a request carries, as the worker parses it. */
export function requestText(request: ParseRequest): string {
  return receivedText(request.text);
}

/** Answers every parse request posted to the worker this runs in. */
export function serveParseRequests<Answer>(answer: (request: ParseRequest) => { answer: Answer; transfer: Transferable[] }): void {
  addEventListener('message', (event: MessageEvent<ParseRequest>) => {
    const reply = answer(event.data);
    postMessage(reply.answer, { transfer: reply.transfer });
  });
}

/** The part of a `Worker` the background parser uses. */
export interface ParseWorkerPort<Answer> {
  postMessage(request: ParseRequest, transfer: Transferable[]): void;
  terminate(): void;
  onmessage: ((event: MessageEvent<Answer>) => void) | null;
  onerror: ((event: ErrorEvent) => void) | null;
}

interface Pending<Result> {
  text: string;
  resolve: (result: Result) => void;
}

/**
 * Parses texts on one lazily created worker, matching answers to requests by id, so several
 * requests may be outstanding. A worker that can't start or that fails once is dropped for good:
 * the outstanding requests are parsed on the calling thread and forgotten, and so is every later
 * parse. Owned by the UI thread.
 */
export class BackgroundParser<Result, Answer extends { id: number }> {
  private worker: ParseWorkerPort<Answer> | null = null;
  private disabled = false;
  private lastId = 0;
  private readonly pending = new Map<number, Pending<Result>>();

  /**
   * @param createWorker starts the worker; may throw.
   * @param parseHere the same parse on the calling thread.
   * @param resultOf turns an answer into the parse result it carries.
   */
  constructor(
    private readonly createWorker: () => ParseWorkerPort<Answer>,
    private readonly parseHere: (text: string) => Result,
    private readonly resultOf: (answer: Answer) => Result,
  ) {}

  parse(text: string): Promise<Result> {
    const worker = this.startedWorker();
    if (!worker) return Promise.resolve(this.parseHere(text));
    const id = ++this.lastId;
    return new Promise((resolve) => {
      this.pending.set(id, { text, resolve });
      this.send(id, new TextPieceEncoder(text));
    });
  }

  /**
   * Encodes a slice of the request's text, so the page keeps answering meanwhile; posts it
   * once whole, unless the worker was dropped meanwhile.
   */
  private send(id: number, encoder: TextPieceEncoder): void {
    encoder.advance(sliceDeadline());
    if (!encoder.done) {
      void nextTask().then(() => this.send(id, encoder));
      return;
    }
    if (!this.worker || !this.pending.has(id)) return;
    const text = encoder.result();
    try {
      this.worker.postMessage({ id, text }, sentBuffers(text));
    } catch {
      this.abandonWorker();
    }
  }

  private startedWorker(): ParseWorkerPort<Answer> | null {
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

  private receive(answer: Answer): void {
    const request = this.pending.get(answer.id);
    if (!request) return;
    this.pending.delete(answer.id);
    request.resolve(this.resultOf(answer));
  }

  private abandonWorker(): void {
    this.disabled = true;
    this.worker?.terminate();
    this.worker = null;
    const outstanding = [...this.pending.values()];
    this.pending.clear();
    for (const request of outstanding) request.resolve(this.parseHere(request.text));
  }
}
