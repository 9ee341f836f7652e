import { afterEach, describe, expect, test, vi } from 'vitest';
import { receivedText, sentBuffers, sentWhole } from '../text/sent-text';
import { BackgroundRenderer, type RenderWorkerPort } from './background-render';
import { convertFirstPart, convertMarkdown } from './converter';
import { firstPartEnd } from './first-part';
import { loadMathPlugin } from './math-plugin';
import type { PostedPart, RenderWorkerAnswer, RenderWorkerRequest } from './render-messages';
import { answerRenderRequest, type KeptText } from './render-protocol';
import type { Conversion } from './render-result';

const plain = { boldAsHeadings: false, math: false };

/** A worker double: requests wait until the test answers them; answers travel as messages do. */
class FakeWorker implements RenderWorkerPort {
  onmessage: ((event: MessageEvent<RenderWorkerAnswer>) => void) | null = null;
  onerror: ((event: ErrorEvent) => void) | null = null;
  readonly requests: RenderWorkerRequest[] = [];
  terminated = false;
  refusePosts = false;
  /** The text the worker keeps between requests. */
  kept: KeptText = { render: null, options: '' };

  postMessage(request: RenderWorkerRequest, transfer: Transferable[]): void {
    if (this.refusePosts) throw new Error('the worker refuses the message');
    this.requests.push(structuredClone(request, { transfer }));
  }

  terminate(): void {
    this.terminated = true;
  }

  post(answer: RenderWorkerAnswer, transfer: ArrayBuffer[] = []): void {
    this.onmessage!(new MessageEvent('message', { data: structuredClone(answer, { transfer }) }));
  }

  /** Answers a request as the real worker does. */
  async answer(id: number): Promise<void> {
    const request = [...this.requests].reverse().find((candidate) => candidate.id === id)!;
    await answerRenderRequest(request, (answer, transfer) => this.post(answer, transfer), loadMathPlugin, this.kept);
  }

  fail(): ErrorEvent {
    const event = new ErrorEvent('error', { cancelable: true });
    this.onerror!(event);
    return event;
  }
}

/** A renderer over `workers`, handed out in turn; its idle ends wait until the test calls `idle`. */
function rendererOver(workers: (FakeWorker | null)[], typeset = false, pause = () => Promise.resolve()) {
  let created = 0;
  let clock = 0;
  let idleEnds: (() => void)[] = [];
  const idleAfter: number[] = [];
  const renderer = new BackgroundRenderer({
    createWorker: () => {
      const worker = workers[Math.min(created++, workers.length - 1)];
      if (!worker) throw new Error('workers are unavailable');
      return worker;
    },
    typeset: () => typeset,
    pause,
    // Every reading of the clock finds the slice used up, so each piece is a slice of its own.
    now: () => (clock += 1000),
    whenIdle: (end, characters) => {
      idleEnds.push(end);
      idleAfter.push(characters);
      return () => (idleEnds = idleEnds.filter((other) => other !== end));
    },
  });
  /** Lets the idle time pass: every idle end still pending runs. */
  const idle = () => {
    const ends = idleEnds;
    idleEnds = [];
    for (const end of ends) end();
  };
  return { renderer, created: () => created, idle, idleAfter };
}

function rendererWith(worker: FakeWorker | null, typeset = false) {
  return rendererOver([worker], typeset);
}

/** A text just long enough for a first part: sections of a heading, a footnote and a long paragraph. */
function longText(): string {
  const paragraph = 'word '.repeat(800);
  const sections: string[] = [];
  for (let n = 0; sections.length * paragraph.length < 200_000; n++) {
    sections.push(`## Section ${n}\n\nA note[^n${n}].\n\n${paragraph}\n\n[^n${n}]: Note ${n}.\n\n`);
  }
  return sections.join('');
}

/** A document's text at each version, with the edits between them, as a render source. */
function sourceOf(key: object, versions: string[], edits: { from: number; to: number; insert: string }[][]) {
  return (version: number) => ({
    key,
    version,
    editsSince: (from: number) => (from < 0 ? null : edits.slice(from, version).flat()),
    text: versions[version],
  });
}

describe('the worker keeps the text', () => {
  const versions = ['# Title\n\nFirst.\n\nSecond.\n', '# Title\n\nFirst, typed.\n\nSecond.\n', '# Title\n\nFirst, typed.\n\nSecond.\n\n[x]: /y\n'];
  const edits = [[{ from: 14, to: 14, insert: ', typed' }], [{ from: 34, to: 34, insert: '\n[x]: /y\n' }]];

  test('a later render of the same document sends only the edits, and converts as the page does', async () => {
    const worker = new FakeWorker();
    const { renderer } = rendererWith(worker);
    const source = sourceOf({}, versions, edits);
    for (const version of [0, 1, 2]) {
      const { text, ...rest } = source(version);
      const converted = renderer.convert(text, plain, undefined, rest);
      await vi.waitFor(() => expect(worker.requests).toHaveLength(version + 1));
      await worker.answer(version + 1);
      const { patchOf, ...conversion } = (await converted) ?? {};
      expect(conversion).toEqual(convertMarkdown(text, plain));
      expect(patchOf === undefined).toBe(version === 0);
    }
    expect(worker.requests.map((request) => [request.text === null, request.edits ?? null])).toEqual([
      [false, null],
      [true, edits[0]],
      [true, edits[1]],
    ]);
  });

  test.each([
    ['another document', () => ({ key: {}, version: 1, editsSince: () => [] })],
    ['edits no longer known', (key: object) => ({ key, version: 1, editsSince: () => null })],
  ])('%s is sent whole', async (_name, next) => {
    const worker = new FakeWorker();
    const { renderer } = rendererWith(worker);
    const key = {};
    const first = renderer.convert(versions[0], plain, undefined, { key, version: 0, editsSince: () => [] });
    await vi.waitFor(() => expect(worker.requests).toHaveLength(1));
    await worker.answer(1);
    await first;
    const second = renderer.convert(versions[1], plain, undefined, next(key));
    await vi.waitFor(() => expect(worker.requests).toHaveLength(2));
    expect(receivedText(worker.requests[1].text!)).toBe(versions[1]);
    await worker.answer(2);
    expect(await second).toEqual(convertMarkdown(versions[1], plain));
  });

  test('a worker that lost the text is sent it', async () => {
    const worker = new FakeWorker();
    const { renderer } = rendererWith(worker);
    const source = sourceOf({}, versions, edits);
    const first = renderer.convert(versions[0], plain, undefined, source(0));
    await vi.waitFor(() => expect(worker.requests).toHaveLength(1));
    await worker.answer(1);
    await first;
    worker.kept.render = null;
    const second = renderer.convert(versions[1], plain, undefined, source(1));
    await vi.waitFor(() => expect(worker.requests).toHaveLength(2));
    await worker.answer(2);
    await vi.waitFor(() => expect(worker.requests).toHaveLength(3));
    expect(receivedText(worker.requests[2].text!)).toBe(versions[1]);
    await worker.answer(2);
    expect(await second).toEqual(convertMarkdown(versions[1], plain));
  });
});

describe('BackgroundRenderer', () => {
  test.each([
    ['headings and text', '# Title\n\nSome *text* and a [link](other.md).\n', plain],
    ['footnotes, tasks and a table', 'A[^1]\n\n- [x] done\n\n| a |\n|---|\n| 1 |\n\n[^1]: Note.\n', plain],
    ['front matter, raw HTML and a diagram', '---\ntitle: t\n---\n\n<div onclick="x()">raw</div>\n\n```mermaid\ngraph TD\n```\n', plain],
    ['pseudo-headings', '# A\n\n**Bold line**\n', { boldAsHeadings: true, math: false }],
    ['math not loaded yet', 'Let $x^2$ be.\n', { boldAsHeadings: false, math: true }],
  ])('the worker converts %s exactly as the page does', async (_name, text, options) => {
    const worker = new FakeWorker();
    const { renderer } = rendererWith(worker);
    const converted = renderer.convert(text, options);
    await worker.answer(1);
    expect(await converted).toEqual(convertMarkdown(text, options));
  });

  test('a lone surrogate, which UTF-8 cannot carry, goes there and back as the page would convert it', async () => {
    const worker = new FakeWorker();
    const { renderer } = rendererWith(worker);
    const converted = renderer.convert('a\uD800b', plain);
    await worker.answer(1);
    expect((await converted)?.html).toBe(convertMarkdown('a\uD800b', plain).html);
  });

  test('the worker typesets formulas once math is loaded on the page', async () => {
    const worker = new FakeWorker();
    const { renderer } = rendererWith(worker, true);
    const converted = renderer.convert('Let $x^2$ be.\n', { boldAsHeadings: false, math: true });
    expect(worker.requests[0].typeset).toBe(true);
    await worker.answer(1);
    expect((await converted)?.html).toContain('class="katex"');
  });

  test('a long text’s first part comes first, then the whole', async () => {
    const worker = new FakeWorker();
    const { renderer } = rendererWith(worker);
    const text = longText();
    const parts: Conversion[] = [];
    const converted = renderer.convert(text, plain, (part) => parts.push(part));
    await worker.answer(1);
    expect(parts).toEqual([convertFirstPart(text, firstPartEnd(text)!, plain)]);
    expect(await converted).toEqual(convertMarkdown(text, plain));
  });

  test('one request is converted at a time; a waiting request is dropped for a newer one', async () => {
    const worker = new FakeWorker();
    const { renderer } = rendererWith(worker);
    const first = renderer.convert('one', plain);
    const second = renderer.convert('two', plain);
    const third = renderer.convert('three', plain);
    const sent = () => worker.requests.map(({ id, text }) => [id, text && receivedText(text)]);
    expect(sent()).toEqual([[1, 'one']]);
    expect(await second).toBeNull();
    await worker.answer(1);
    expect(await first).toBeNull();
    expect(sent()).toEqual([
      [1, 'one'],
      [3, 'three'],
    ]);
    await worker.answer(3);
    expect((await third)?.html).toBe('<p data-line="0">three</p>\n');
  });

  test('a long text goes to the worker a piece at a time, with a paint between pieces', async () => {
    const worker = new FakeWorker();
    let pauses = 0;
    const { renderer } = rendererOver([worker], false, () => {
      pauses++;
      return Promise.resolve();
    });
    const text = `${'word '.repeat(250_000)}\u{1F600}`;
    void renderer.convert(text, plain);
    expect(worker.requests).toEqual([]);
    await vi.waitFor(() => expect(worker.requests).toHaveLength(1));
    expect(receivedText(worker.requests[0].text!)).toBe(text);
    expect(pauses).toBe(2);
  });

  test('a long answer is decoded a piece at a time, with a paint between pieces', async () => {
    const worker = new FakeWorker();
    let pauses = 0;
    const { renderer } = rendererOver([worker], false, () => {
      pauses++;
      return Promise.resolve();
    });
    const text = 'word '.repeat(250_000);
    const converted = renderer.convert(text, plain);
    await vi.waitFor(() => expect(worker.requests).toHaveLength(1));
    const beforeAnswer = pauses;
    await worker.answer(1);
    expect((await converted)?.html).toBe(convertMarkdown(text, plain).html);
    expect(pauses - beforeAnswer).toBe(2);
  });

  test('a long text superseded while on its way to the worker is not sent', async () => {
    const worker = new FakeWorker();
    const paints: (() => void)[] = [];
    const { renderer } = rendererOver([worker], false, () => new Promise((resolve) => paints.push(resolve)));
    const old = renderer.convert('word '.repeat(250_000), plain);
    const latest = renderer.convert('new', plain);
    await vi.waitFor(() => {
      paints.shift()?.();
      expect(worker.requests.map(({ id }) => id)).toEqual([2]);
    });
    expect(await old).toBeNull();
    await worker.answer(2);
    expect((await latest)?.html).toBe('<p data-line="0">new</p>\n');
  });

  test('the first part of a request that is no longer the latest is dropped, and answers for other requests ignored', async () => {
    const worker = new FakeWorker();
    const { renderer } = rendererWith(worker);
    const parts: string[] = [];
    const old = renderer.convert(longText(), plain, () => parts.push('old'));
    const latest = renderer.convert('new', plain, () => parts.push('new'));
    const { html: _html, ...stray } = convertMarkdown('stray', plain);
    worker.post({ id: 7, part: 'whole', conversion: stray, html: sentWhole('') });
    await worker.answer(1);
    expect(parts).toEqual([]);
    expect(await old).toBeNull();
    await worker.answer(2);
    expect((await latest)?.html).toBe('<p data-line="0">new</p>\n');
  });

  test('a converter failure rejects its request, and the worker serves the next one', async () => {
    const worker = new FakeWorker();
    const { renderer } = rendererWith(worker);
    const failed = renderer.convert('x', plain);
    worker.post({ id: 1, part: 'failed', message: 'converter failure' });
    await expect(failed).rejects.toThrow('converter failure');
    const next = renderer.convert('y', plain);
    await worker.answer(2);
    expect((await next)?.html).toBe('<p data-line="0">y</p>\n');
  });

  test.each([
    { how: 'the worker cannot start', worker: null, breakIt: () => undefined },
    {
      how: 'the worker reports an error',
      worker: new FakeWorker(),
      breakIt: (worker: FakeWorker | null) => expect(worker!.fail().defaultPrevented).toBe(true),
    },
    {
      how: 'the worker cannot serve requests',
      worker: new FakeWorker(),
      breakIt: (worker: FakeWorker | null) => worker!.post({ id: 1, part: 'unavailable' }),
    },
  ])('when $how, the running request and later ones are converted on the page’s thread', async ({ worker, breakIt }) => {
    const { renderer, created } = rendererWith(worker);
    const text = longText();
    const parts: Conversion[] = [];
    const running = renderer.convert(text, plain, (part) => parts.push(part));
    breakIt(worker);
    expect(await running).toEqual(convertMarkdown(text, plain));
    expect(parts).toEqual([convertFirstPart(text, firstPartEnd(text)!, plain)]);
    expect(await renderer.convert('later', plain)).toEqual(convertMarkdown('later', plain));
    expect(created()).toBe(1);
    if (worker) expect([worker.terminated, worker.requests.length]).toEqual([true, 1]);
  });

  test('a worker that refuses a message is given up and the page’s thread converts', async () => {
    const worker = new FakeWorker();
    worker.refusePosts = true;
    const { renderer } = rendererWith(worker);
    expect(await renderer.convert('x', plain)).toEqual(convertMarkdown('x', plain));
    expect(worker.terminated).toBe(true);
  });

  test('an idle worker is ended after its answer, and the next request starts a new one that answers', async () => {
    const [first, second] = [new FakeWorker(), new FakeWorker()];
    const { renderer, created, idle } = rendererOver([first, second], true);
    renderer.warmUp();
    idle();
    expect(first.terminated).toBe(false);
    const converted = renderer.convert('one', plain);
    await first.answer(1);
    expect((await converted)?.html).toBe('<p data-line="0">one</p>\n');
    idle();
    expect([first.terminated, created()]).toEqual([true, 1]);
    const later = renderer.convert('Let $x^2$ be.\n', { boldAsHeadings: false, math: true });
    expect([created(), second.requests.map(({ id, typeset }) => [id, typeset])]).toEqual([2, [[2, true]]]);
    await second.answer(2);
    expect((await later)?.html).toContain('class="katex"');
  });

  test('the idle wait is told how long the last text converted was', async () => {
    const worker = new FakeWorker();
    const { renderer, idleAfter } = rendererOver([worker]);
    renderer.warmUp();
    const converted = renderer.convert('three', plain);
    await worker.answer(1);
    await converted;
    expect(idleAfter).toEqual([5]);
  });

  test('a request that comes before the idle time is up keeps the worker for as long as it runs', async () => {
    const worker = new FakeWorker();
    const { renderer, created, idle } = rendererWith(worker);
    const first = renderer.convert('one', plain);
    await worker.answer(1);
    await first;
    const second = renderer.convert('two', plain);
    idle();
    expect(worker.terminated).toBe(false);
    await worker.answer(2);
    expect((await second)?.html).toBe('<p data-line="0">two</p>\n');
    expect(created()).toBe(1);
  });

  test('on the page’s thread, a newer request stops an older one after its first part', async () => {
    const { renderer } = rendererWith(null);
    const parts: string[] = [];
    let latest: Promise<Conversion | null> | null = null;
    const old = renderer.convert(longText(), plain, () => {
      parts.push('old');
      latest = renderer.convert('new', plain);
    });
    expect(await old).toBeNull();
    expect((await latest!)?.html).toBe('<p data-line="0">new</p>\n');
    expect(parts).toEqual(['old']);
  });
});

describe('the worker entry', () => {
  afterEach(() => {
    vi.unstubAllGlobals();
    vi.resetModules();
  });

  test('answers each message with its pieces', async () => {
    let listener: ((event: MessageEvent) => void) | null = null;
    const posted: { answer: RenderWorkerAnswer; transfer: unknown }[] = [];
    vi.stubGlobal('addEventListener', (type: string, handler: (event: MessageEvent) => void) => {
      if (type === 'message') listener = handler;
    });
    vi.stubGlobal('postMessage', (answer: RenderWorkerAnswer, { transfer }: { transfer: unknown }) => posted.push({ answer, transfer }));
    await import('./render-worker');
    const text = longText();
    const data = { id: 4, text: sentWhole(text), options: plain, typeset: false, firstPart: true };
    listener!(new MessageEvent('message', { data }));
    await vi.waitFor(() => expect(posted).toHaveLength(2));
    const pieces = posted.map(({ answer }) => answer as Extract<RenderWorkerAnswer, { part: 'first' | 'whole' }>);
    expect(pieces.map(({ id }) => id)).toEqual([4, 4]);
    const received = ({ part, conversion, html }: PostedPart) => ({ part, conversion: { ...conversion, html: receivedText(html) } });
    expect(pieces.map(received)).toEqual([
      { part: 'first', conversion: convertFirstPart(text, firstPartEnd(text)!, plain) },
      { part: 'whole', conversion: convertMarkdown(text, plain) },
    ]);
    expect(posted.map(({ answer, transfer }) => transfer)).toEqual(pieces.map(({ html }) => sentBuffers(html)));
  });
});
