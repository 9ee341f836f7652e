import { beforeEach, describe, expect, test } from 'vitest';
import { LaunchTiming, SETTLE_LIMIT_MS, type TimingEnvironment } from './launch-timing';

class FakePage implements TimingEnvironment {
  clock = 0;
  timeOrigin = 1_000_000;
  marks: string[] = [];
  private frames: (() => void)[] = [];
  private timers: { at: number; callback: () => void }[] = [];
  now = () => this.clock;
  mark = (name: string) => void this.marks.push(name);
  nextFrame = (callback: () => void) => void this.frames.push(callback);
  setTimeout = (callback: () => void, ms: number) => void this.timers.push({ at: this.clock + ms, callback });

  /** Paints one frame, then runs the timers that are due. */
  async paint(advance = 16) {
    this.clock += advance;
    const frames = this.frames;
    this.frames = [];
    frames.forEach((frame) => frame());
    await this.runTimers();
  }
  async advance(ms: number) {
    this.clock += ms;
    await this.runTimers();
  }
  private async runTimers() {
    const due = this.timers.filter((timer) => timer.at <= this.clock);
    this.timers = this.timers.filter((timer) => timer.at > this.clock);
    due.forEach((timer) => timer.callback());
    for (let i = 0; i < 5; i++) await Promise.resolve();
  }
}

let page: FakePage;
let timing: LaunchTiming;
let settled: boolean;

beforeEach(() => {
  page = new FakePage();
  timing = new LaunchTiming(page);
  settled = false;
  void timing.settled.then(() => (settled = true));
});

const flush = async () => {
  for (let i = 0; i < 5; i++) await Promise.resolve();
};

describe('launch settling', () => {
  test('a launch without files settles at once', async () => {
    timing.reportLaunchPathCount(0);
    await flush();
    expect(settled).toBe(true);
  });

  test('a launch file that never shows settles after the limit and leaves firstDocument null', async () => {
    timing.reportLaunchPathCount(1);
    timing.launchPathsArrived();
    await page.advance(SETTLE_LIMIT_MS - 1);
    expect(settled).toBe(false);
    await page.advance(1);
    expect(settled).toBe(true);
    expect(timing.timingSnapshot().firstDocument).toBeNull();
  });

  test.each([
    ['paths arrive before launch settles', false],
    ['paths arrive after launch settled', true],
  ])('a document shown after settling is never the launched file (%s)', async (_, late) => {
    timing.reportLaunchPathCount(1);
    if (!late) timing.launchPathsArrived();
    await page.advance(SETTLE_LIMIT_MS);
    if (late) timing.launchPathsArrived();
    timing.documentOnScreen();
    await page.paint(10);
    expect(page.marks).toEqual([]);
    expect(timing.timingSnapshot().firstDocument).toBeNull();
  });

  test('the launched file on screen settles launch and is timed after the next paint', async () => {
    timing.useProcessStart(async () => page.timeOrigin - 300);
    timing.reportLaunchPathCount(1);
    timing.launchPathsArrived();
    page.clock = 100;
    timing.documentOnScreen();
    await flush();
    expect(settled).toBe(true);
    expect(page.marks).toEqual(['nivra:on-screen']);
    expect(timing.timingSnapshot().firstDocument).toBeNull();
    await page.paint(10);
    expect(page.marks).toEqual(['nivra:on-screen', 'nivra:painted']);
    expect(timing.timingSnapshot()).toEqual({ ready: null, firstDocument: 410, fromLaunch: true });
  });

  test('forcing settles once', async () => {
    timing.settleLaunch();
    timing.settleLaunch();
    await flush();
    expect(settled).toBe(true);
  });
});

describe('launch path count', () => {
  test.each([
    ['no paths', (t: LaunchTiming) => t.reportLaunchPathCount(0), 0],
    ['two paths, then settling', (t: LaunchTiming) => (t.reportLaunchPathCount(2), t.settleLaunch()), 2],
    ['settling before any count', (t: LaunchTiming) => (t.settleLaunch(), t.reportLaunchPathCount(1)), null],
  ] as const)('%s', async (_name, happen, count) => {
    happen(timing);
    expect(await timing.launchPathCount).toBe(count);
  });

  test('the limit without a count answers null', async () => {
    await page.advance(SETTLE_LIMIT_MS);
    expect(await timing.launchPathCount).toBeNull();
  });
});

describe('first document', () => {
  test('views showing content without launch paths do not count', async () => {
    timing.documentOnScreen();
    await page.paint();
    expect(page.marks).toEqual([]);
    expect(timing.timingSnapshot().firstDocument).toBeNull();
  });

  test('only the first showing counts; later opens never change it', async () => {
    timing.launchPathsArrived();
    timing.documentOnScreen();
    await page.paint(20);
    const first = timing.timingSnapshot().firstDocument;
    timing.launchPathsArrived();
    timing.documentOnScreen();
    await page.paint(50);
    expect(timing.timingSnapshot().firstDocument).toBe(first);
    expect(page.marks.filter((mark) => mark === 'nivra:on-screen')).toHaveLength(1);
  });
});

describe('ready and the launch offset', () => {
  test.each([
    ['no process start', async () => null, 40, false],
    ['a failing source', async () => Promise.reject(new Error('x')), 40, false],
    ['an offset in range', async () => 1_000_000 - 1500, 1540, true],
    ['a start after the page origin', async () => 1_000_000 + 5, 40, false],
    ['a start too long ago', async () => 1_000_000 - 120_000, 40, false],
    ['not a number', async () => Number.NaN, 40, false],
  ])('%s', async (_name, source, ready, fromLaunch) => {
    timing.useProcessStart(source as () => Promise<number | null>);
    page.clock = 24;
    timing.readyPainted();
    await page.paint(16);
    expect(page.marks).toEqual(['nivra:ready-painted']);
    expect(timing.timingSnapshot()).toEqual({ ready, firstDocument: null, fromLaunch });
    expect(timing.launchOffset).toBe(fromLaunch ? 1500 : 0);
  });

  test('the offset is asked for once', async () => {
    let calls = 0;
    timing.useProcessStart(async () => {
      calls++;
      return page.timeOrigin - 10;
    });
    timing.readyPainted();
    timing.launchPathsArrived();
    timing.documentOnScreen();
    await page.paint();
    expect(calls).toBe(1);
  });

  test('ready is arranged once', async () => {
    timing.readyPainted();
    timing.readyPainted();
    await page.paint();
    expect(page.marks).toEqual(['nivra:ready-painted']);
  });
});

test('tasks wait for launch paths, or run at once after they arrived', () => {
  const ran: string[] = [];
  timing.runAfterLaunchPaths(() => ran.push('early'));
  expect(ran).toEqual([]);
  timing.launchPathsArrived();
  expect(ran).toEqual(['early']);
  timing.runAfterLaunchPaths(() => ran.push('late'));
  expect(ran).toEqual(['early', 'late']);
});

test('a timeline that refuses marks is ignored', () => {
  page.mark = () => {
    throw new Error('no timeline');
  };
  expect(() => timing.mark('html')).not.toThrow();
});
