import { BackgroundParser, type ParseWorkerPort } from '../background-parser';
import { parseAndIndex, type IndexedParse } from './parsed';
import type { JsonWorkerAnswer } from './worker-protocol';

/** The part of a `Worker` the background parser uses. */
export type JsonWorkerPort = ParseWorkerPort<JsonWorkerAnswer>;

/** The shared background parser, answering with JSON parses and their index parts. */
export class BackgroundJsonParser extends BackgroundParser<IndexedParse, JsonWorkerAnswer> {
  constructor(createWorker: () => JsonWorkerPort) {
    super(createWorker, parseAndIndex, ({ id: _id, ...result }) => result);
  }
}

const shared = new BackgroundJsonParser(
  () => new Worker(new URL('./parse-worker.ts', import.meta.url), { type: 'module' }),
);

/** Parses `text` off the UI thread when a worker is available, else on it. */
export function parseJsonInBackground(text: string): Promise<IndexedParse> {
  return shared.parse(text);
}
