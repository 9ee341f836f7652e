import { afterEach, describe, expect, test, vi } from 'vitest';
import { parseAndIndex } from './parsed';
import { sentWhole } from '../../text/sent-text';
import { answerJsonRequest, indexBuffers, type JsonWorkerAnswer } from './worker-protocol';

describe('answerJsonRequest', () => {
  test.each([
    { id: 1, text: '{"a": [1, 2]}', answer: { id: 1, ok: true }, transferred: 12 },
    { id: 7, text: '"x"', answer: { id: 7, ok: true }, transferred: 12 },
    {
      id: 2,
      text: '[1,]',
      answer: {
        id: 2,
        ok: false,
        error: {
          message: 'Trailing commas aren’t allowed in JSON: remove the comma before the closing bracket.',
          offset: 2,
          line: 1,
          column: 3,
        },
      },
      transferred: 0,
    },
  ])('request $id: $text', ({ id, text, answer, transferred }) => {
    const reply = answerJsonRequest({ id, text: sentWhole(text) });
    expect(reply.answer).toMatchObject(answer);
    expect(reply.transfer).toHaveLength(transferred);
  });

  test('the tree and its index arrive whole and their arrays are moved, not copied', () => {
    const text = '{"a": [1, {"b": null}], "a": "x"}';
    const { answer, transfer } = answerJsonRequest({ id: 3, text: sentWhole(text) });
    if (!answer.ok) throw new Error(answer.error.message);
    const sent = structuredClone(parseAndIndex(text));
    const received: JsonWorkerAnswer = structuredClone(answer, { transfer });
    expect(received).toEqual({ id: 3, ...sent });
    expect(new Set(transfer).size).toBe(12);
    expect(indexBuffers(answer).map((buffer) => buffer.byteLength)).toEqual(transfer.map(() => 0));
  });
});

describe('the worker entry', () => {
  afterEach(() => {
    vi.unstubAllGlobals();
    vi.resetModules();
  });

  test('answers each message with its parse and transfers the node and index arrays', async () => {
    let listener: ((event: MessageEvent) => void) | null = null;
    const posted: { message: unknown; options: unknown }[] = [];
    vi.stubGlobal('addEventListener', (type: string, handler: (event: MessageEvent) => void) => {
      if (type === 'message') listener = handler;
    });
    vi.stubGlobal('postMessage', (message: unknown, options: unknown) => posted.push({ message, options }));
    await import('./parse-worker');

    listener!(new MessageEvent('message', { data: { id: 5, text: sentWhole('[true, false]') } }));
    listener!(new MessageEvent('message', { data: { id: 6, text: { text: '[tru]' } } }));

    expect(posted).toEqual([
      { message: { id: 5, ...parseAndIndex('[true, false]') }, options: { transfer: expect.any(Array) } },
      { message: { id: 6, ...parseAndIndex('[tru]') }, options: { transfer: [] } },
    ]);
    const [first] = posted as { message: JsonWorkerAnswer; options: { transfer: ArrayBuffer[] } }[];
    if (!first.message.ok) throw new Error(first.message.error.message);
    expect(first.options.transfer).toEqual(indexBuffers(first.message));
  });
});
