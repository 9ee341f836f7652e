/** Where the host's process start time comes from; answers null when it is unknown. */
export type ProcessStartSource = () => Promise<number | null>;

/** The figures of the application's own start, in whole milliseconds. */
export interface TimingSnapshot {
  /** When the first frame after the shell mounted was painted. */
  ready: number | null;
  /** When the first frame showing the launched file was painted; null when there was none (yet). */
  firstDocument: number | null;
  /** Times count from the process start (true) or from the page's own start (false). */
  fromLaunch: boolean;
}

/** What the timing needs from the page; the defaults use the real one. */
export interface TimingEnvironment {
  now(): number;
  timeOrigin: number;
  mark(name: string): void;
  nextFrame(callback: () => void): void;
  setTimeout(callback: () => void, ms: number): void;
}

/** Launch settles at the latest this long after the UI's code started. */
export const SETTLE_LIMIT_MS = 2000;
/** A process start further back than this belongs to some other launch; times then count from page load. */
const MAX_LAUNCH_OFFSET_MS = 120_000;

function pageEnvironment(): TimingEnvironment {
  return {
    now: () => performance.now(),
    timeOrigin: performance.timeOrigin,
    mark: (name) => performance.mark(name),
    nextFrame: (callback) => (typeof requestAnimationFrame === 'function' ? requestAnimationFrame(() => callback()) : setTimeout(callback, 16)),
    setTimeout: (callback, ms) => void setTimeout(callback, ms),
  };
}

/**
 * Measures how long after the process start the window became usable and the launched file
 * was on screen, and decides when launch has settled so that recovery and preloading wait
 * for the launched file instead of competing with it.
 */
export class LaunchTiming {
  private readonly env: TimingEnvironment;
  private processStart: ProcessStartSource | null = null;
  private offset: Promise<{ offset: number; fromLaunch: boolean }> | null = null;
  private fromLaunch = false;
  private acceptedOffset = 0;
  private ready: number | null = null;
  private readyArranged = false;
  private firstDocument: number | 'pending' | null = null;
  private awaitingFirstDocument = false;
  private pathsArrived = false;
  private queued: (() => void)[] = [];
  private settle!: () => void;
  private settledFlag = false;
  private countKnown!: (count: number | null) => void;
  /** Completes once, when launch has settled. */
  readonly settled: Promise<void>;
  /**
   * How many paths the program was started with, once the adapter knows; null when launch
   * settled without a count (no desktop host, or one that did not answer in time).
   */
  readonly launchPathCount: Promise<number | null>;

  constructor(env: TimingEnvironment = pageEnvironment()) {
    this.env = env;
    this.settled = new Promise((resolve) => (this.settle = resolve));
    this.launchPathCount = new Promise((resolve) => (this.countKnown = resolve));
    env.setTimeout(() => this.settleLaunch(), SETTLE_LIMIT_MS);
  }

  /** Sets the mark "nivra:" + step on the performance timeline; a timeline that refuses is ignored. */
  mark(step: string): void {
    try {
      this.env.mark(`nivra:${step}`);
    } catch {
      // Timing must never break the application.
    }
  }

  useProcessStart(source: ProcessStartSource): void {
    this.processStart = source;
  }

  reportLaunchPathCount(count: number): void {
    this.countKnown(count);
    if (count === 0) this.settleLaunch();
  }

  launchPathsArrived(): void {
    if (this.firstDocument === null && !this.settledFlag) this.awaitingFirstDocument = true;
    this.pathsArrived = true;
    const tasks = this.queued;
    this.queued = [];
    for (const task of tasks) task();
  }

  /** Runs the task as soon as launch paths have arrived (now, when they already have). */
  runAfterLaunchPaths(task: () => void): void {
    if (this.pathsArrived) task();
    else this.queued = [...this.queued, task];
  }

  /** Called by the views when they show content; only the launched file's first showing counts. */
  documentOnScreen(): void {
    if (!this.awaitingFirstDocument || this.firstDocument !== null) return;
    this.awaitingFirstDocument = false;
    this.mark('on-screen');
    this.settleLaunch();
    this.firstDocument = 'pending';
    this.afterPaint(async () => {
      this.mark('painted');
      const at = await this.sinceLaunch(this.env.now());
      this.firstDocument = at;
    });
  }

  /** Arranged by the shell when it has mounted. */
  readyPainted(): void {
    if (this.ready !== null || this.readyArranged) return;
    this.readyArranged = true;
    this.afterPaint(async () => {
      this.mark('ready-painted');
      const at = await this.sinceLaunch(this.env.now());
      if (this.ready === null) this.ready = at;
    });
  }

  /** Settles launch now, if it has not settled yet. */
  settleLaunch(): void {
    if (this.settledFlag) return;
    this.settledFlag = true;
    // A document shown after this is not the launched file: it failed or showed nothing.
    this.awaitingFirstDocument = false;
    this.countKnown(null);
    this.settle();
  }

  timingSnapshot(): TimingSnapshot {
    return {
      ready: this.ready,
      firstDocument: this.firstDocument === 'pending' ? null : this.firstDocument,
      fromLaunch: this.fromLaunch,
    };
  }

  /** How long before the page's time origin the process started; 0 until known or when not accepted. */
  get launchOffset(): number {
    return this.acceptedOffset;
  }

  private afterPaint(callback: () => void): void {
    this.env.nextFrame(() => this.env.setTimeout(callback, 0));
  }

  private async sinceLaunch(pageTime: number): Promise<number> {
    this.offset ??= this.resolveLaunchOffset();
    const { offset, fromLaunch } = await this.offset;
    this.fromLaunch = fromLaunch;
    this.acceptedOffset = offset;
    return Math.round(pageTime + offset);
  }

  private async resolveLaunchOffset(): Promise<{ offset: number; fromLaunch: boolean }> {
    const start = this.processStart ? await this.processStart().catch(() => null) : null;
    if (typeof start !== 'number' || !Number.isFinite(start)) return { offset: 0, fromLaunch: false };
    const offset = this.env.timeOrigin - start;
    return offset >= 0 && offset < MAX_LAUNCH_OFFSET_MS ? { offset, fromLaunch: true } : { offset: 0, fromLaunch: false };
  }
}

/** The page's one launch timing, started when the UI's code loads. */
export const launchTiming = new LaunchTiming();
