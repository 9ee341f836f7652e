import { describe, expect, test } from 'vitest';
import { BackgroundParser, type ParseRequest, type ParseWorkerPort } from './background-parser';

interface Answer {
  id: number;
  length: number;
}

/** A parse that is easy to tell apart: where it ran and what it read. */
const here = (text: string) => `here:${text.length}`;
const fromAnswer = (answer: Answer) => `worker:${answer.length}`;

/** A worker double: requests wait until the test answers them, in any order. */
class FakeWorker implements ParseWorkerPort<Answer> {
  onmessage: ((event: MessageEvent<Answer>) => void) | null = null;
  onerror: ((event: ErrorEvent) => void) | null = null;
  readonly requests: ParseRequest[] = [];
  terminated = false;
  refusePosts = false;

  postMessage(request: ParseRequest): void {
    if (this.refusePosts) throw new Error('the worker refuses the message');
    this.requests.push(request);
  }

  terminate(): void {
    this.terminated = true;
  }

  answer(id: number): void {
    const request = this.requests.find((candidate) => candidate.id === id)!;
    this.onmessage!(new MessageEvent('message', { data: { id, length: request.text.length } }));
  }

  fail(): ErrorEvent {
    const event = new ErrorEvent('error', { cancelable: true });
    this.onerror!(event);
    return event;
  }
}

function parserWith(worker: FakeWorker | null) {
  let created = 0;
  const parser = new BackgroundParser<string, Answer>(
    () => {
      created++;
      if (!worker) throw new Error('workers are unavailable');
      return worker;
    },
    here,
    fromAnswer,
  );
  return { parser, created: () => created };
}

describe('BackgroundParser', () => {
  test('answers resolve their own requests, in whatever order they come', async () => {
    const worker = new FakeWorker();
    const { parser, created } = parserWith(worker);
    const first = parser.parse('a');
    const second = parser.parse('bb');
    expect(worker.requests).toEqual([
      { id: 1, text: 'a' },
      { id: 2, text: 'bb' },
    ]);
    worker.answer(2);
    worker.answer(1);
    expect([await first, await second]).toEqual(['worker:1', 'worker:2']);
    expect(created()).toBe(1);
  });

  test('an answer nobody waits for is ignored', async () => {
    const worker = new FakeWorker();
    const { parser } = parserWith(worker);
    const pending = parser.parse('abc');
    worker.answer(1);
    worker.answer(1);
    expect(await pending).toBe('worker:3');
  });

  test.each([
    { how: 'the worker cannot start', worker: null, breakIt: () => undefined },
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
    const outstanding = parser.parse('one');
    breakIt(worker);
    const refused = parser.parse('two!');
    const later = parser.parse('three');
    expect([await outstanding, await refused, await later]).toEqual(['here:3', 'here:4', 'here:5']);
    expect(created()).toBe(1);
    if (worker) expect([worker.terminated, worker.requests.length]).toEqual([true, 1]);
  });
});
