// The screen of a display of the bench's own, read straight from the framebuffer file that
// Xvfb keeps in memory every few milliseconds: when text appears and when the screen settles.

import { spawn, type ChildProcess } from 'node:child_process';
import { closeSync, mkdirSync, mkdtempSync, openSync, readSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export const WIDTH = 1280;
export const HEIGHT = 1024;
// Below the programs' bars (the browser's address entry blinks its caret): the document's area.
const TEXT_TOP = 130;
// An ink count at half the settled frame's is "text on screen".
const TEXT_SHARE = 0.5;
// The screen counts as settled once nothing in the document's area changed for this long; a
// loaded machine can hold frames back for longer (QUIET_MS=n).
const QUIET_MS = Number(process.env.QUIET_MS ?? 4000);
const LIMIT_MS = 60000;
const SAMPLE_MS = 4;

export interface Frame {
  /** Milliseconds since the watched action began. */
  at: number;
  ink: number;
  /** The first and last screen row that changed since the frame before. */
  rows: [number, number];
}

export interface Run {
  frames: Frame[];
  firstText: number;
  settled: number;
}

/** Where the pixels of the XWD image that Xvfb keeps in its framebuffer file begin, and their layout. */
interface Layout {
  offset: number;
  bytesPerLine: number;
  lsbFirst: boolean;
  length: number;
}

function layoutOf(file: string): Layout {
  const header = Buffer.alloc(100);
  const fd = openSync(file, 'r');
  readSync(fd, header, 0, 100, 0);
  closeSync(fd);
  const field = (index: number) => header.readUInt32BE(index * 4);
  const [headerSize, byteOrder, bitsPerPixel, bytesPerLine, colours] = [field(0), field(7), field(11), field(12), field(19)];
  if (bitsPerPixel !== 32) throw new Error(`unexpected ${bitsPerPixel} bits per pixel`);
  const offset = headerSize + colours * 12;
  return { offset, bytesPerLine, lsbFirst: byteOrder === 0, length: bytesPerLine * HEIGHT };
}

const TILE = 32;
const INK_STEPS = 6;

/**
 * Pixels of ink: in each 32-pixel tile, those at least six of sixteen brightness steps away
 * from the tile's most common brightness, so dark text on a light page and light text on a
 * dark one (ghostwriter's default theme) count alike.
 */
function inkPixels(pixels: Buffer, { bytesPerLine, lsbFirst }: Layout): number {
  const [r, g, b] = lsbFirst ? [2, 1, 0] : [1, 2, 3];
  const steps = new Uint8Array(TILE * TILE);
  const counts = new Uint32Array(16);
  let ink = 0;
  for (let top = TEXT_TOP; top < HEIGHT; top += TILE) {
    const bottom = Math.min(top + TILE, HEIGHT);
    for (let left = 0; left < WIDTH; left += TILE) {
      const right = Math.min(left + TILE, WIDTH);
      counts.fill(0);
      let n = 0;
      for (let y = top; y < bottom; y++) {
        for (let x = left, at = y * bytesPerLine + left * 4; x < right; x++, at += 4) {
          const step = (pixels[at + r] * 299 + pixels[at + g] * 587 + pixels[at + b] * 114) >> 14;
          steps[n++] = step;
          counts[step]++;
        }
      }
      let background = 0;
      for (let step = 1; step < 16; step++) if (counts[step] > counts[background]) background = step;
      for (let i = 0; i < n; i++) if (Math.abs(steps[i] - background) >= INK_STEPS) ink++;
    }
  }
  return ink;
}

/** The first and last row of the document's area in which two frames differ, or null. */
function changedRows(a: Buffer, b: Buffer, { bytesPerLine }: Layout): [number, number] | null {
  const differs = (y: number) => a.compare(b, y * bytesPerLine, (y + 1) * bytesPerLine, y * bytesPerLine, (y + 1) * bytesPerLine) !== 0;
  let first = TEXT_TOP;
  while (first < HEIGHT && !differs(first)) first++;
  if (first === HEIGHT) return null;
  let last = HEIGHT - 1;
  while (!differs(last)) last--;
  return [first, last];
}

export function exited(child: ChildProcess): Promise<void> {
  return new Promise((resolve) => {
    if (child.exitCode !== null || child.signalCode !== null) resolve();
    else child.on('exit', () => resolve());
  });
}

export class Screen {
  private constructor(
    private readonly xvfb: ChildProcess,
    readonly display: string,
    private readonly framebuffer: string,
  ) {}

  static start(): Promise<Screen> {
    const folder = mkdtempSync(join(tmpdir(), 'nivra-bench-fb-'));
    const xvfb = spawn('Xvfb', ['-displayfd', '3', '-wr', '-nolisten', 'tcp', '-screen', '0', `${WIDTH}x${HEIGHT}x24`, '-fbdir', folder], {
      stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
    });
    return new Promise((resolve, reject) => {
      let text = '';
      xvfb.stdio[3]!.on('data', (chunk) => {
        text += chunk;
        if (text.includes('\n')) resolve(new Screen(xvfb, `:${text.trim()}`, join(folder, 'Xvfb_screen0')));
      });
      xvfb.on('exit', (code) => reject(new Error(`Xvfb exited with ${code}`)));
    });
  }

  async stop(): Promise<void> {
    this.xvfb.kill('SIGTERM');
    await exited(this.xvfb);
  }

  /** Fresh home and data folders on this display, so every launch is a first one. */
  environment(): NodeJS.ProcessEnv {
    const root = mkdtempSync(join(tmpdir(), 'nivra-bench-'));
    const folder = (name: string) => {
      const path = join(root, name);
      mkdirSync(path, { mode: 0o700 });
      return path;
    };
    return {
      ...process.env,
      DISPLAY: this.display,
      HOME: folder('home'),
      XDG_DATA_HOME: folder('data'),
      XDG_CONFIG_HOME: folder('config'),
      XDG_CACHE_HOME: folder('cache'),
    };
  }

  /** Waits until no text is left in the document's area (the last program's window may linger a moment). */
  async blank(): Promise<void> {
    const layout = layoutOf(this.framebuffer);
    const fd = openSync(this.framebuffer, 'r');
    const pixels = Buffer.alloc(layout.length);
    try {
      for (const end = performance.now() + 10000; performance.now() < end;) {
        readSync(fd, pixels, 0, layout.length, layout.offset);
        if (inkPixels(pixels, layout) === 0) return;
        await new Promise((resolve) => setTimeout(resolve, 50));
      }
    } finally {
      closeSync(fd);
    }
  }

  /** Waits until nothing on the screen has changed for `ms` (a dialog done completing what was typed). */
  async still(ms: number): Promise<void> {
    const layout = layoutOf(this.framebuffer);
    const fd = openSync(this.framebuffer, 'r');
    let previous = Buffer.alloc(layout.length);
    let current = Buffer.alloc(layout.length);
    try {
      readSync(fd, previous, 0, layout.length, layout.offset);
      for (let last = performance.now(); performance.now() - last < ms;) {
        await new Promise((resolve) => setTimeout(resolve, SAMPLE_MS));
        readSync(fd, current, 0, layout.length, layout.offset);
        if (!current.equals(previous)) last = performance.now();
        [previous, current] = [current, previous];
      }
    } finally {
      closeSync(fd);
    }
  }

  /**
   * Runs `action`, then keeps the time and ink count of every frame whose document area
   * changed, until the area has been quiet for a while after gaining text. Text is on screen
   * from the first frame that rises to half the settled frame's ink count after the screen
   * was below it (so a dialog that closes first does not count as the text).
   */
  async watch(action: () => void): Promise<Run> {
    const layout = layoutOf(this.framebuffer);
    const fd = openSync(this.framebuffer, 'r');
    let previous = Buffer.alloc(layout.length);
    let current = Buffer.alloc(layout.length);
    readSync(fd, previous, 0, layout.length, layout.offset);
    const frames: Frame[] = [{ at: 0, ink: inkPixels(previous, layout), rows: [TEXT_TOP, TEXT_TOP] }];
    const start = performance.now();
    action();
    try {
      for (let last = start; ;) {
        await new Promise((resolve) => setTimeout(resolve, SAMPLE_MS));
        readSync(fd, current, 0, layout.length, layout.offset);
        const now = performance.now();
        const rows = changedRows(current, previous, layout);
        if (rows) {
          frames.push({ at: now - start, ink: inkPixels(current, layout), rows });
          [previous, current] = [current, previous];
          last = now;
        }
        const shown = frames.length > 1 && frames[frames.length - 1].ink > frames[0].ink;
        if ((shown && now - last > QUIET_MS) || now - start > LIMIT_MS) break;
      }
    } finally {
      closeSync(fd);
    }
    const settledInk = frames[frames.length - 1].ink;
    const threshold = settledInk * TEXT_SHARE;
    let below = frames[0].ink < threshold;
    let firstText = frames[frames.length - 1].at;
    for (const frame of frames.slice(1)) {
      if (frame.ink < threshold) below = true;
      else if (below) {
        firstText = frame.at;
        break;
      }
    }
    return { frames, firstText, settled: frames[frames.length - 1].at };
  }

  /** Starts `program` with `args` on this display and watches the screen until it settles; the program then ends. */
  async launch(program: string, args: string[], environment = this.environment()): Promise<Run> {
    await this.blank();
    let child: ChildProcess | undefined;
    try {
      return await this.watch(() => {
        child = spawn(program, args, { env: environment, stdio: 'ignore' });
      });
    } finally {
      child?.kill('SIGTERM');
      if (child) await exited(child);
    }
  }
}

export function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

export function frameLine({ at, ink, rows }: Frame): string {
  return `${at.toFixed(0)}: ${ink} (${rows.join('–')})`;
}
