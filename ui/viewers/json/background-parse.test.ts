import { describe, expect, test, vi } from 'vitest';
import { BackgroundParser, requestText, type ParseWorkerPort } from '../background-parser';
import { parseAndIndex, type IndexedParse } from './parsed';
import { jsonViewer } from './viewer';
import { answerJsonRequest, jsonAnswerResult, type JsonWorkerAnswer, type JsonWorkerRequest } from './worker-protocol';

/** A worker double: requests wait until the test answers them, in any order. */
class FakeWorker implements ParseWorkerPort<JsonWorkerAnswer> {
  onmessage: ((event: MessageEvent<JsonWorkerAnswer>) => void) | null = null;
  onerror: ((event: ErrorEvent) => void) | null = null;
  readonly requests: JsonWorkerRequest[] = [];
  terminated = false;
  refusePosts = false;

  postMessage(request: JsonWorkerRequest): void {
    if (this.refusePosts) throw new Error('the worker refuses the message');
    this.requests.push(request);
  }

  terminate(): void {
    this.terminated = true;
  }

  answer(id: number): void {
    const { answer, transfer } = answerJsonRequest(this.requests.find((request) => request.id === id)!);
    this.onmessage!(new MessageEvent('message', { data: structuredClone(answer, { transfer }) }));
  }

  fail(): ErrorEvent {
    const event = new ErrorEvent('error', { cancelable: true });
    this.onerror!(event);
    return event;
  }
}

/** A parse as it arrives through a message: typed arrays made by the cloning side. */
const cloned = (text: string) => structuredClone(parseAndIndex(text));

function parserWith(worker: FakeWorker | null) {
  let created = 0;
  const parser = new BackgroundParser<IndexedParse, JsonWorkerAnswer>(
    () => {
      created++;
      if (!worker) throw new Error('workers are unavailable');
      return worker;
    },
    parseAndIndex,
    jsonAnswerResult,
  );
  return { parser, created: () => created };
}

describe('the background JSON parser', () => {
  test('answers resolve their own requests, in whatever order they come', async () => {
    const worker = new FakeWorker();
    const { parser, created } = parserWith(worker);
    const first = parser.parse('[1, 2]');
    const second = parser.parse('{"a": tru}');
    expect(worker.requests.map((request) => [request.id, requestText(request)])).toEqual([
      [1, '[1, 2]'],
      [2, '{"a": tru}'],
    ]);
    worker.answer(2);
    worker.answer(1);
    expect(await second).toEqual(cloned('{"a": tru}'));
    expect(await first).toEqual(cloned('[1, 2]'));
    expect(created()).toBe(1);
  });

  test.each([
    { how: 'posts it whole once encoded', breakWorker: false, posted: 1 },
    { how: 'posts nothing when the worker is lost meanwhile', breakWorker: true, posted: 0 },
  ])('a long text is encoded a slice at a time and $how', async ({ breakWorker, posted }) => {
    let clock = 0;
    const now = vi.spyOn(performance, 'now').mockImplementation(() => (clock += 20));
    try {
      const worker = new FakeWorker();
      const { parser } = parserWith(worker);
      const text = `"${'x'.repeat(1 << 20)}"`;
      const parsed = parser.parse(text);
      expect(worker.requests).toEqual([]);
      if (breakWorker) worker.fail();
      else {
        await vi.waitFor(() => expect(worker.requests).toHaveLength(1));
        worker.answer(1);
      }
      expect(await parsed).toMatchObject({ ok: true, tree: { count: 1 } });
      expect(worker.requests.map(requestText)).toEqual(posted ? [text] : []);
    } finally {
      now.mockRestore();
    }
  });

  test('an answer nobody waits for is ignored', async () => {
    const worker = new FakeWorker();
    const { parser } = parserWith(worker);
    const pending = parser.parse('[]');
    worker.answer(1);
    worker.answer(1);
    expect(await pending).toEqual(cloned('[]'));
  });

  test.each([
    {
      how: 'the worker cannot start',
      worker: null,
      breakIt: () => undefined,
    },
    {
      how: 'the worker reports an error',
      worker: new FakeWorker(),
      breakIt: (worker: FakeWorker | null) => {
        expect(worker!.fail().defaultPrevented).toBe(true);
      },
    },
    {
      how: 'the worker refuses a message',
      worker: new FakeWorker(),
      breakIt: (worker: FakeWorker | null) => {
        worker!.refusePosts = true;
      },
    },
  ])('when $how, outstanding and later parses run on the calling thread', async ({ worker, breakIt }) => {
    const { parser, created } = parserWith(worker);
    const outstanding = parser.parse('{"a": 1}');
    breakIt(worker);
    const refused = parser.parse('[1 2]');
    const later = parser.parse('null');

    expect(await outstanding).toEqual(parseAndIndex('{"a": 1}'));
    expect(await refused).toEqual(parseAndIndex('[1 2]'));
    expect(await later).toEqual(parseAndIndex('null'));
    expect(created()).toBe(1);
    if (worker) expect([worker.terminated, worker.requests.length]).toEqual([true, 1]);
  });
});

test('the JSON viewer’s background parse falls back to the calling thread where workers do not exist', async () => {
  expect(await jsonViewer.parseInBackground('{"a": [true]}')).toEqual(parseAndIndex('{"a": [true]}'));
});
