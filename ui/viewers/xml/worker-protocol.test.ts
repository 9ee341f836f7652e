import { afterEach, describe, expect, test, vi } from 'vitest';
import { parseXml } from './parse';
import { sentWhole } from '../../text/sent-text';
import { xmlViewer } from './viewer';
import { answerXmlRequest, treeBuffers, xmlAnswerResult, type XmlWorkerAnswer } from './worker-protocol';

describe('answerXmlRequest', () => {
  test.each([
    { id: 1, text: '<a b="1"><c/>text</a>', answer: { id: 1, ok: true }, transferred: 19 },
    {
      id: 2,
      text: '<a><b></a>',
      answer: { id: 2, ok: false, error: { message: '</a> doesn’t match <b> opened on line 1.', offset: 6, line: 1, column: 7 } },
      transferred: 0,
    },
  ])('request $id: $text', ({ id, text, answer, transferred }) => {
    const reply = answerXmlRequest({ id, text: sentWhole(text) });
    expect(reply.answer).toMatchObject(answer);
    expect(reply.transfer).toHaveLength(transferred);
  });

  test('the tree arrives whole and its arrays are moved, not copied', () => {
    const text = '<?xml version="1.0"?><!DOCTYPE r><r xmlns:p="u" p:a="1"><!--c--><p:e b="2"/>t<![CDATA[d]]><?pi x?></r>';
    const { answer, transfer } = answerXmlRequest({ id: 3, text: sentWhole(text) });
    if (!answer.ok) throw new Error(answer.error.message);
    const sent = structuredClone(parseXml(text));
    const received: XmlWorkerAnswer = structuredClone(answer, { transfer });
    expect(received).toEqual({ id: 3, ...sent });
    expect(xmlAnswerResult(received)).toEqual(sent);
    expect(new Set(transfer).size).toBe(19);
    expect(treeBuffers(answer.tree).map((buffer) => buffer.byteLength)).toEqual(transfer.map(() => 0));
  });
});

describe('the worker entry', () => {
  afterEach(() => {
    vi.unstubAllGlobals();
    vi.resetModules();
  });

  test('answers each message with its parse and transfers the arrays', async () => {
    let listener: ((event: MessageEvent) => void) | null = null;
    const posted: { message: unknown; options: unknown }[] = [];
    vi.stubGlobal('addEventListener', (type: string, handler: (event: MessageEvent) => void) => {
      if (type === 'message') listener = handler;
    });
    vi.stubGlobal('postMessage', (message: unknown, options: unknown) => posted.push({ message, options }));
    await import('./parse-worker');

    listener!(new MessageEvent('message', { data: { id: 5, text: sentWhole('<a/>') } }));
    listener!(new MessageEvent('message', { data: { id: 6, text: { text: '<a>' } } }));

    expect(posted).toEqual([
      { message: { id: 5, ...parseXml('<a/>') }, options: { transfer: expect.any(Array) } },
      { message: { id: 6, ...parseXml('<a>') }, options: { transfer: [] } },
    ]);
    const [first] = posted as { message: XmlWorkerAnswer; options: { transfer: ArrayBuffer[] } }[];
    if (!first.message.ok) throw new Error(first.message.error.message);
    expect(first.options.transfer).toEqual(treeBuffers(first.message.tree));
  });
});

test('the XML viewer’s background parse falls back to the calling thread where workers do not exist', async () => {
  expect(await xmlViewer.parseInBackground('<a>x</a>')).toEqual(parseXml('<a>x</a>'));
});
