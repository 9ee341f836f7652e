import { BackgroundParser, type ParseWorkerPort } from '../background-parser';
import { parseJson } from './parse';
import type { JsonParseResult } from './tree';
import type { JsonWorkerAnswer } from './worker-protocol';

/** The part of a `Worker` the background parser uses. */
export type JsonWorkerPort = ParseWorkerPort<JsonWorkerAnswer>;

/** The shared background parser, answering with JSON parse results. */
export class BackgroundJsonParser extends BackgroundParser<JsonParseResult, JsonWorkerAnswer> {
  constructor(createWorker: () => JsonWorkerPort) {
    super(createWorker, parseJson, (answer) => (answer.ok ? { ok: true, tree: answer.tree } : { ok: false, error: answer.error }));
  }
}

const shared = new BackgroundJsonParser(
  () => new Worker(new URL('./parse-worker.ts', import.meta.url), { type: 'module' }),
);

/** Parses `text` off the UI thread when a worker is available, else on it. */
export function parseJsonInBackground(text: string): Promise<JsonParseResult> {
  return shared.parse(text);
}
