import { afterEach, describe, expect, it, vi } from 'vitest';
import type { ColourAnswer, ColourRequest } from './colour-messages';
import { COLOUR_BUDGET_MS, COLOUR_IDLE_MS, ColourScheduler, type ColourOutcome, type ColourWorkerPort } from './colour-scheduler';

/** A worker double: requests wait until the test answers them. */
class ManualWorker implements ColourWorkerPort {
  onmessage: ((event: MessageEvent<ColourAnswer>) => void) | null = null;
  onerror: ((event: ErrorEvent) => void) | null = null;
  readonly requests: ColourRequest[] = [];
  terminated = false;

  postMessage(request: ColourRequest): void {
    this.requests.push(request);
  }

  terminate(): void {
    this.terminated = true;
  }

  post(answer: ColourAnswer): void {
    this.onmessage?.(new MessageEvent('message', { data: answer }));
  }

  ready(): void {
    this.post({ kind: 'ready' });
  }

  /** Answers the last request with its text in brackets, or as a language it does not know. */
  answer(known = true): void {
    const { id, text } = this.requests.at(-1)!;
    this.post({ kind: 'coloured', id, html: known ? `[${text}]` : null });
  }

  fail(): ErrorEvent {
    const event = new ErrorEvent('error', { cancelable: true, message: 'worker failed' });
    this.onerror?.(event);
    return event;
  }
}

/** A scheduler over manual workers and a manual clock: timers fire only when the test lets time pass. */
function harness(options: { failStarts?: number } = {}) {
  const workers: ManualWorker[] = [];
  let failStarts = options.failStarts ?? 0;
  let clock = 0;
  let timers: { at: number; fire: () => void }[] = [];
  const scheduler = new ColourScheduler({
    createWorker: () => {
      if (failStarts > 0) {
        failStarts -= 1;
        throw new Error('workers are unavailable');
      }
      const worker = new ManualWorker();
      workers.push(worker);
      return worker;
    },
    after: (ms, fire) => {
      const timer = { at: clock + ms, fire };
      timers.push(timer);
      return () => (timers = timers.filter((other) => other !== timer));
    },
    now: () => clock,
  });
  /** Lets `ms` pass; the timers due by then fire in order, at their time or, when `busy`, all at the end. */
  const pass = (ms: number, busy = false) => {
    const end = clock + ms;
    for (;;) {
      const due = timers.filter((timer) => timer.at <= end).sort((a, b) => a.at - b.at)[0];
      if (!due) break;
      timers = timers.filter((timer) => timer !== due);
      clock = busy ? end : Math.max(clock, due.at);
      due.fire();
    }
    clock = end;
  };
  const outcomes: Record<string, ColourOutcome | 'waiting'> = {};
  const ask = (text: string, wanted = () => true, language = 'js') => {
    outcomes[text] = 'waiting';
    return scheduler.colour(language, text, wanted).then((outcome) => (outcomes[text] = outcome));
  };
  /** Lets the promises of settled blocks run their continuations. */
  const settled = () => new Promise((resolve) => setTimeout(resolve, 0));
  return { scheduler, workers, pass, ask, outcomes, settled, timers: () => timers.length };
}

afterEach(() => {
  vi.restoreAllMocks();
});

describe('colouring blocks on a worker', () => {
  it('starts one worker, waits until it has loaded and colours the blocks one at a time, in order', async () => {
    const { workers, ask, outcomes, settled } = harness();
    void ask('a');
    void ask('b');
    expect(workers).toHaveLength(1);
    expect(workers[0].requests).toEqual([]);
    workers[0].ready();
    expect(workers[0].requests.map((request) => request.text)).toEqual(['a']);
    workers[0].answer();
    expect(workers[0].requests.map((request) => request.text)).toEqual(['a', 'b']);
    workers[0].answer(false);
    await settled();
    expect(outcomes).toEqual({ a: { html: '[a]' }, b: 'plain' });
    expect(workers).toHaveLength(1);
  });

  it('colours a block asked for twice once, and gives both the same answer', async () => {
    const { workers, ask } = harness();
    const first = ask('same');
    const second = ask('same');
    workers[0].ready();
    workers[0].answer();
    expect(await Promise.all([first, second])).toEqual([{ html: '[same]' }, { html: '[same]' }]);
    expect(workers[0].requests).toHaveLength(1);
  });

  it('ends a worker that runs past the budget and colours the next block on a fresh one', async () => {
    const { workers, ask, outcomes, pass, settled } = harness();
    void ask('hostile');
    void ask('normal');
    workers[0].ready();
    pass(COLOUR_BUDGET_MS - 1);
    expect(workers[0].terminated).toBe(false);
    pass(1);
    await settled();
    expect(workers[0].terminated).toBe(true);
    expect(outcomes.hostile).toBe('abandoned');
    expect(workers).toHaveLength(2);
    // The budget of the next block runs only once the fresh worker has loaded.
    pass(COLOUR_BUDGET_MS * 4);
    expect(workers[1].terminated).toBe(false);
    workers[1].ready();
    workers[1].answer();
    await settled();
    expect(outcomes.normal).toEqual({ html: '[normal]' });
  });

  it('ignores what an ended worker still says', async () => {
    const { workers, ask, outcomes, pass, settled } = harness();
    void ask('slow');
    workers[0].ready();
    pass(COLOUR_BUDGET_MS);
    workers[0].answer();
    void ask('next');
    workers[1].ready();
    workers[0].post({ kind: 'coloured', id: workers[1].requests[0].id, html: 'stale' });
    workers[1].answer();
    await settled();
    expect(outcomes).toEqual({ slow: 'abandoned', next: { html: '[next]' } });
  });

  it.each([
    ['an answer waiting behind the late timer is taken', true, { html: '[late]' }],
    ['no answer by then ends the worker', false, 'abandoned'],
  ])('gives a block one more turn when the budget timer fires late: %s', async (_, answers, outcome) => {
    const { workers, ask, outcomes, pass, settled } = harness();
    void ask('late');
    workers[0].ready();
    pass(COLOUR_BUDGET_MS + 200, true);
    expect(workers[0].terminated).toBe(false);
    if (answers) workers[0].answer();
    // Late again: the one more turn is all there is.
    pass(1000, true);
    await settled();
    expect(outcomes.late).toEqual(outcome);
    expect(workers[0].terminated).toBe(!answers);
  });

  it('drops blocks nobody wants any more when their turn comes, without sending them', async () => {
    const { workers, ask, outcomes, settled } = harness();
    let shown = true;
    void ask('first');
    void ask('gone', () => shown);
    void ask('kept');
    workers[0].ready();
    shown = false;
    workers[0].answer();
    workers[0].answer();
    await settled();
    expect(workers[0].requests.map((request) => request.text)).toEqual(['first', 'kept']);
    expect(outcomes.gone).toBe('dropped');
  });

  it('colours a block still wanted by one of the passes waiting for it', async () => {
    const { workers, ask, outcomes, settled } = harness();
    void ask('shared', () => false);
    void ask('shared', () => true);
    workers[0].ready();
    workers[0].answer();
    await settled();
    expect(outcomes.shared).toEqual({ html: '[shared]' });
  });

  it('leaves blocks unavailable when no worker starts, and tries again for the next block', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const { workers, ask, outcomes, settled } = harness({ failStarts: 1 });
    void ask('a');
    await settled();
    expect(outcomes.a).toBe('unavailable');
    void ask('b');
    workers[0].ready();
    workers[0].answer();
    await settled();
    expect(outcomes.b).toEqual({ html: '[b]' });
    expect(warn).toHaveBeenCalledTimes(1);
  });

  it('leaves every waiting block unavailable when the worker fails to load, and forgets it', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const { workers, ask, outcomes, settled } = harness();
    void ask('a');
    void ask('b');
    expect(workers[0].fail().defaultPrevented).toBe(true);
    await settled();
    expect(outcomes).toEqual({ a: 'unavailable', b: 'unavailable' });
    expect(workers[0].terminated).toBe(true);
    void ask('c');
    expect(workers).toHaveLength(2);
  });

  it('abandons the block a worker fails on and goes on with a fresh one', async () => {
    const { workers, ask, outcomes, settled } = harness();
    void ask('fatal');
    void ask('after');
    workers[0].ready();
    workers[0].fail();
    workers[1].ready();
    workers[1].answer();
    await settled();
    expect(outcomes).toEqual({ fatal: 'abandoned', after: { html: '[after]' } });
  });

  it('ends an idle worker after a while and starts another for the next block', async () => {
    const { workers, ask, pass, settled, timers } = harness();
    void ask('a');
    workers[0].ready();
    workers[0].answer();
    pass(COLOUR_IDLE_MS - 1);
    void ask('b');
    workers[0].answer();
    pass(COLOUR_IDLE_MS - 1);
    expect(workers[0].terminated).toBe(false);
    pass(1);
    expect(workers[0].terminated).toBe(true);
    expect(timers()).toBe(0);
    void ask('c');
    await settled();
    expect(workers).toHaveLength(2);
  });
});
