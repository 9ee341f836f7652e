// The host injects host/shell/bridge.js before the page's own scripts; here it runs against a
// stand-in fetch, to check how it reads raw answers.
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { expect, test } from 'vitest';
import type { ShellBridge } from './bridge';

const source = readFileSync(resolve(__dirname, '../../host/shell/bridge.js'), 'utf8');

interface Answer {
  chunks: Uint8Array[];
  /** The Content-Length header; none when null. */
  length: number | string | null;
  /** Whether the body fails after its chunks. */
  breaks?: boolean;
}

function bridgeAnswering(answer: Answer): ShellBridge {
  const page: { __NIVRA_SHELL__?: ShellBridge } = {};
  const fetch = async (url: string) => {
    if (url.endsWith('/shell_ready')) return new Response('{}', { headers: { 'content-type': 'application/json' } });
    const body = new ReadableStream<Uint8Array>({
      start(controller) {
        for (const chunk of answer.chunks) controller.enqueue(chunk);
        if (answer.breaks) controller.error(new Error('connection lost'));
        else controller.close();
      },
    });
    const headers: Record<string, string> = { 'content-type': 'application/octet-stream' };
    if (answer.length !== null) headers['content-length'] = String(answer.length);
    return new Response(body, { headers });
  };
  new Function('window', 'fetch', source)(page, fetch);
  return page.__NIVRA_SHELL__!;
}

const filled = (length: number, byte: number) => new Uint8Array(length).fill(byte);
const joined = (chunks: Uint8Array[]) => {
  const all = new Uint8Array(chunks.reduce((sum, chunk) => sum + chunk.length, 0));
  let at = 0;
  for (const chunk of chunks) {
    all.set(chunk, at);
    at += chunk.length;
  }
  return all;
};

const three = [filled(5, 1), filled(70_000, 2), filled(3, 3)];

test.each<[string, Answer]>([
  ['the declared length', { chunks: three, length: 70_008 }],
  ['no declared length, past the first buffer', { chunks: three, length: null }],
  ['a declared length longer than the body', { chunks: three, length: 80_000 }],
  ['a declared length shorter than the body', { chunks: three, length: 10 }],
  ['an empty body', { chunks: [], length: 0 }],
  ['a length that is no number', { chunks: three, length: 'many' }],
])('a raw answer is read whole: %s', async (_, answer) => {
  const bytes = await bridgeAnswering(answer).invoke('read_file', { path: '/a.json' });
  expect(bytes).toBeInstanceOf(ArrayBuffer);
  // Compared as buffers: a listing of seventy thousand elements would only slow the report.
  expect(Buffer.from(bytes as ArrayBuffer).equals(joined(answer.chunks))).toBe(true);
});

test('a body that fails midway rejects as a command error', async () => {
  await expect(bridgeAnswering({ chunks: three, length: 70_008, breaks: true }).invoke('read_file', { path: '/a.json' })).rejects.toBe('Other|connection lost');
});
