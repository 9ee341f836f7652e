import { BackgroundParser } from '../background-parser';
import { parseXml } from './parse';
import type { XmlParseResult } from './tree';
import type { XmlWorkerAnswer } from './worker-protocol';

/** The answer's parse result, without the id it was matched by. */
export function answerResult(answer: XmlWorkerAnswer): XmlParseResult {
  return answer.ok ? { ok: true, tree: answer.tree } : { ok: false, error: answer.error };
}

const shared = new BackgroundParser<XmlParseResult, XmlWorkerAnswer>(
  () => new Worker(new URL('./parse-worker.ts', import.meta.url), { type: 'module' }),
  parseXml,
  answerResult,
);

/** Parses `text` off the UI thread when a worker is available, else on it. */
export function parseXmlInBackground(text: string): Promise<XmlParseResult> {
  return shared.parse(text);
}
