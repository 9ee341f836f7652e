// Reading a 5 MB Markdown document in the real program: key or click to painted frame for
// Page Down, End, an outline jump to the last heading and a footnote link from the first
// screen to its note at the end, whether any frame showed a blank stretch or the view
// jumped, and how soon find counts a word that occurs in every section.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- \
//     npx vitest run --config bench/host.vitest.config.ts host-reading

import { readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { loadavg } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, it } from 'vitest';
import { fixtureFolder, launchApp, type RunningApp } from '../e2e/app';
import { waitFor } from '../e2e/page';
import { Keys } from '../e2e/webdriver';
import { mixedCorpus } from './corpus.mjs';
import { benchFigures } from './figures.mjs';

// SIZE_MB=n reads a document of about n MB instead.
const size = Number(process.env.SIZE_MB ?? 5) * 1024 * 1024;
const pageDowns = 20;
const rounds = 3;
const query = 'section';

let app: RunningApp;
let text = '';

beforeAll(async () => {
  text = mixedCorpus(size);
  const path = join(fixtureFolder({}), 'large.md');
  writeFileSync(path, text);
  app = await launchApp({ files: [path] });
  await app.session.setTimeouts(280000);
  await app.session.run(waitFor(`document.querySelector('.reader-scroll[aria-busy="false"] .markdown-body h1')`, 270000));
  await app.session.run(waitFor(`document.querySelectorAll('main .outline [role=treeitem]').length > 1`, 60000));
  await app.session.focusWindow();
}, 290000);
afterAll(async () => {
  await app?.close();
});

/**
 * CPU time of the program's processes (the window's and its web process) in ms, from the
 * kernel's clock ticks; a busy machine stretches the wall-clock figures, not this one.
 */
function programCpuMs(root: number): number {
  const stats = new Map<number, { parent: number; ticks: number }>();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      // The fields after the command's closing parenthesis: state, parent, …, utime (14th), stime (15th).
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      stats.set(Number(name), { parent: Number(fields[1]), ticks: Number(fields[11]) + Number(fields[12]) });
    } catch {
      // The process ended while the list was read.
    }
  }
  const inTree = (pid: number): boolean => {
    for (let at = pid, hops = 0; at > 1 && hops < 20; at = stats.get(at)?.parent ?? 0, hops++) if (at === root) return true;
    return false;
  };
  let ticks = 0;
  for (const [pid, stat] of stats) if (inTree(pid)) ticks += stat.ticks;
  return ticks * 10;
}

/** What one step (a key or a click) showed, as the page measured it. */
interface Step {
  /** Input to the first painted frame that shows what the step asked for. */
  painted: number;
  /** Frames from the input to the end of the watch that showed part of a spacer in the view. */
  blankFrames: number;
  blankPx: number;
  /** How far the watched block moved on screen after it had come to rest, without input. */
  moved: number;
  /** Page Down only: how far the block a page below ended from one page higher up. */
  offBy: number;
  /** The watched block was taken out of the page while in view. */
  lost: boolean;
  /** CPU time of the program's processes from the input to the end of the watch. */
  cpu: number;
}

// The probe watches every frame: a step starts at its input's capture-phase stamp, is reached
// in the first frame whose animation callback finds the condition true (the block placement a
// scroll brings runs in the scroll event, before that callback), and is painted when a message
// posted from that callback arrives, after the frame's paint. Every frame until the end of the
// watch is checked for spacers in the view (a blank stretch) and for the watched block moving.
const probe = `
  const scroller = document.querySelector('.reader-scroll');
  const article = document.querySelector('.markdown-body');
  const probe = (window.__readingProbe = { step: null });
  const view = () => scroller.getBoundingClientRect();
  const blankPx = () => {
    const box = view();
    let widest = 0;
    for (const spacer of document.querySelectorAll('.reader-spacer')) {
      const rect = spacer.getBoundingClientRect();
      widest = Math.max(widest, Math.min(rect.bottom, box.bottom) - Math.max(rect.top, box.top));
    }
    return widest;
  };
  // The placed top-level block that crosses a line \`y\` px below the top of the view.
  probe.blockAt = (y) => {
    const line = view().top + y;
    for (const block of article.children) if (block.getBoundingClientRect().bottom > line) return block;
    return null;
  };
  probe.inView = (element) => {
    if (!element) return false;
    const box = view();
    const rect = element.getBoundingClientRect();
    return rect.top >= box.top && rect.top < box.bottom;
  };
  const start = (event) => {
    const step = probe.step;
    if (!step || step.start || !step.inputs.includes(event.type)) return;
    step.start = performance.now();
    step.scrollTop = scroller.scrollTop;
    const page = Math.max(40, scroller.clientHeight - 40);
    step.page = page;
    const below = probe.blockAt(page);
    step.below = below && { block: below, top: below.getBoundingClientRect().top - view().top };
  };
  window.addEventListener('keydown', start, true);
  window.addEventListener('click', start, true);
  const frame = () => {
    requestAnimationFrame(frame);
    const step = probe.step;
    if (!step || !step.start || step.done) return;
    const now = performance.now();
    const blank = blankPx();
    if (blank > 1) {
      step.blankFrames += 1;
      step.blankPx = Math.max(step.blankPx, blank);
    }
    if (!step.reached) {
      if (!step.test()) {
        if (now - step.start > 60000) step.done = true;
        return;
      }
      step.reached = now;
      const channel = new MessageChannel();
      channel.port1.onmessage = () => (step.painted = performance.now() - step.start);
      channel.port2.postMessage(null);
      if (step.below && step.below.block.isConnected) {
        const top = step.below.block.getBoundingClientRect().top - view().top;
        step.offBy = Math.abs(top - (step.below.top - step.page));
      }
    }
    if (now - step.start > 60000) step.done = true;
    const watched = step.watched?.() ?? probe.blockAt(1);
    if (!step.anchor) {
      if (!watched) return;
      step.anchor = { block: watched, top: watched.getBoundingClientRect().top, still: 0 };
      // A page step rests at once; a jump scrolls smoothly and rests once it stops moving.
      if (!step.smooth) step.rested = now;
      return;
    }
    if (!step.anchor.block.isConnected) {
      step.lost = true;
      step.done = true;
      return;
    }
    const top = step.anchor.block.getBoundingClientRect().top;
    if (!step.rested) {
      if (watched && watched !== step.anchor.block) {
        step.anchor = { block: watched, top: watched.getBoundingClientRect().top, still: 0 };
        return;
      }
      step.anchor.still = Math.abs(top - step.anchor.top) < 0.5 ? step.anchor.still + 1 : 0;
      step.anchor.top = top;
      if (step.anchor.still >= 5) step.rested = now;
      return;
    }
    step.moved = Math.max(step.moved, Math.abs(top - step.anchor.top));
    if (now - step.rested > 600 && step.painted) step.done = true;
  };
  requestAnimationFrame(frame);
`;

/** Arms the probe for one step: `test` and `watched` are page-side expressions. */
function arm(inputs: string[], test: string, options: { smooth?: boolean; watched?: string } = {}): string {
  return `
    const probe = window.__readingProbe;
    probe.step = {
      inputs: ${JSON.stringify(inputs)}, start: 0, reached: 0, painted: 0, done: false, rested: 0, anchor: null,
      blankFrames: 0, blankPx: 0, moved: 0, offBy: 0, lost: false, smooth: ${!!options.smooth},
      test: () => ${test},
      watched: ${options.watched ? `() => ${options.watched}` : 'null'},
    };
  `;
}

const finished = `
  ${waitFor('window.__readingProbe.step.done', 90000)};
  const { reached, painted, blankFrames, blankPx, moved, offBy, lost } = window.__readingProbe.step;
  window.__readingProbe.step = null;
  if (!reached) throw new Error('the step never showed what it asked for');
  return { painted, blankFrames, blankPx, moved, offBy, lost };
`;

/** Runs a step and waits for the page's figures, with the CPU time the program spent on it. */
async function timed(input: () => Promise<unknown>): Promise<Step> {
  const before = programCpuMs(app.pid());
  await input();
  const step = await app.session.run<Step>(finished);
  return { ...step, cpu: programCpuMs(app.pid()) - before };
}

async function press(key: string): Promise<void> {
  await app.session.actions([
    {
      type: 'key',
      id: 'keyboard',
      actions: [
        { type: 'keyDown', value: key },
        { type: 'keyUp', value: key },
      ],
    },
  ]);
}

// Back to the top of the document, untimed, with the reader focused for the keys after it.
async function toTop(): Promise<void> {
  await app.session.run(`
    const scroller = document.querySelector('.reader-scroll');
    scroller.focus({ preventScroll: true });
    scroller.scrollTop = 0;
    ${waitFor(`document.querySelector('.reader-scroll').scrollTop === 0 && document.querySelector('.markdown-body h1')`)};
    // A few frames for the placement the scroll brings and the finishing after it.
    for (let i = 0; i < 10; i++) await new Promise((r) => requestAnimationFrame(r));
  `);
}

const percentile = (values: number[], p: number) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * p))];
const ms = (value: number) => `${value.toFixed(0)} ms`;
const figure = benchFigures('host-reading');

function summary(label: string, steps: Step[], goal: number): void {
  const painted = steps.map((step) => step.painted);
  const worst = Math.max(...painted);
  const blank = steps.filter((step) => step.blankFrames > 0);
  const moved = Math.max(...steps.map((step) => step.moved));
  const key = label.split(' ')[0].toLowerCase();
  figure(`${key}-painted-median-ms`, percentile(painted, 0.5));
  figure(`${key}-painted-worst-ms`, worst);
  const cpu = steps.map((step) => step.cpu);
  figure(`${key}-cpu-median-ms`, percentile(cpu, 0.5));
  console.log(
    `${label.padEnd(40)} median ${ms(percentile(painted, 0.5)).padStart(7)}, worst ${ms(worst).padStart(7)} (goal each ≤ ${goal} ms: ${worst <= goal ? 'met' : 'missed'})`,
  );
  console.log(`${''.padEnd(40)} each: ${painted.map((value) => value.toFixed(0)).join(' ')}`);
  console.log(
    `${''.padEnd(40)} CPU time of the program per step, input to 600 ms after: median ${ms(
      percentile(
        steps.map((step) => step.cpu),
        0.5,
      ),
    )}, worst ${ms(Math.max(...steps.map((step) => step.cpu)))}`,
  );
  console.log(
    `${''.padEnd(40)} blank stretch painted: ${
      blank.length === 0
        ? 'never'
        : `${blank.length} of ${steps.length} steps, up to ${blank
            .map((step) => step.blankPx)
            .reduce((a, b) => Math.max(a, b))
            .toFixed(0)} px`
    }; ` +
      `view jumped after coming to rest: ${moved > 1 ? `yes, up to ${moved.toFixed(0)} px` : 'no'}` +
      `${steps.some((step) => step.lost) ? '; the block in view was taken out' : ''}`,
  );
}

it('reads a 5 MB Markdown document', async () => {
  console.log(
    `load average at the start: ${loadavg()
      .map((value) => value.toFixed(1))
      .join(' ')}`,
  );
  const sections = (text.match(/^#{1,3} Section \d+/gm) ?? []).length;
  const expected = (text.match(new RegExp(query, 'gi')) ?? []).length;
  const figures = await app.session.run<{ placed: number; height: number; lastHeading: string }>(`
    ${probe}
    const headings = [...document.querySelectorAll('main .outline [role=treeitem]')];
    return {
      placed: document.querySelector('.markdown-body').children.length,
      height: document.querySelector('.reader-scroll').scrollHeight,
      lastHeading: headings.at(-1).querySelector('.text').textContent,
    };
  `);

  await toTop();
  const pages: Step[] = [];
  for (let i = 0; i < pageDowns; i++) {
    await app.session.run(arm(['keydown'], 'document.querySelector(".reader-scroll").scrollTop !== window.__readingProbe.step.scrollTop'));
    pages.push(await timed(() => press(Keys.pageDown)));
  }

  const lastBlockInView = `(() => {
    const box = document.querySelector('.reader-scroll').getBoundingClientRect();
    const last = document.querySelector('.markdown-body').lastElementChild?.getBoundingClientRect();
    return !!last && last.bottom <= box.bottom && last.bottom > box.top;
  })()`;
  const ends: Step[] = [];
  const outline: Step[] = [];
  const footnotes: Step[] = [];
  for (let round = 0; round < rounds; round++) {
    await toTop();
    await app.session.run(arm(['keydown'], lastBlockInView, { watched: `document.querySelector('.markdown-body').lastElementChild` }));
    ends.push(await timed(() => press(Keys.end)));

    await toTop();
    outline.push(
      await timed(() =>
        app.session.run(`
      const row = [...document.querySelectorAll('main .outline [role=treeitem]')].at(-1);
      const title = row.querySelector('.text').textContent.trim();
      window.__readingHeading = () => [...document.querySelectorAll('.markdown-body :is(h1, h2, h3)')].find((heading) => heading.textContent.trim() === title) ?? null;
      ${arm(['click'], `window.__readingProbe.inView(window.__readingHeading())`, { smooth: true, watched: 'window.__readingHeading()' })}
      row.click();
    `),
      ),
    );

    await toTop();
    footnotes.push(
      await timed(() =>
        app.session.run(`
      const link = document.querySelector('.markdown-body .footnote-ref a');
      window.__readingTarget = decodeURIComponent(link.getAttribute('href').slice(1));
      ${arm(['click'], `window.__readingProbe.inView(document.getElementById(window.__readingTarget))`, { smooth: true, watched: 'document.getElementById(window.__readingTarget)' })}
      link.click();
    `),
      ),
    );
  }

  // Find: Ctrl+F on the reader, the query typed into the bar, timed to the counter's final text painted.
  await toTop();
  await app.session.chord(Keys.control, 'f');
  await app.session.run(`
    ${waitFor(`document.activeElement?.matches('.find-bar input')`)};
    const find = (window.__findProbe = { first: 0, last: 0, final: 0, painted: 0, text: '' });
    const input = document.querySelector('.find-bar input');
    input.addEventListener('keydown', () => {
      find.last = performance.now();
      find.first ||= find.last;
    }, true);
    const counter = document.querySelector('.find-bar .counter');
    new MutationObserver(() => {
      const text = counter.textContent;
      if (!/^1 of /.test(text) || input.value !== ${JSON.stringify(query)}) return;
      find.final = performance.now();
      find.text = text;
      requestAnimationFrame(() => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => (find.painted = performance.now());
        channel.port2.postMessage(null);
      });
    }).observe(counter, { childList: true, subtree: true, characterData: true });
  `);
  const findCpu = programCpuMs(app.pid());
  await app.session.sendKeys('.find-bar input', query);
  const find = await app.session.run<{ first: number; last: number; final: number; painted: number; text: string }>(`
    ${waitFor('window.__findProbe.painted', 120000)};
    return window.__findProbe;
  `);
  const findCpuMs = programCpuMs(app.pid()) - findCpu;

  console.log(
    `Markdown document of ${(text.length / 1048576).toFixed(1)} M characters (mixed corpus), ${sections} sections, ` +
      `${figures.placed} top-level blocks placed after opening, content ${figures.height} px tall; ` +
      `key or click to the first painted frame that shows what it asked for:`,
  );
  summary(`Page Down × ${pageDowns} from the top`, pages, 100);
  console.log(`${''.padEnd(40)} block a page below the view landed off its place by up to ${Math.max(...pages.map((step) => step.offBy)).toFixed(1)} px`);
  summary(`End from the top × ${rounds}`, ends, 200);
  summary(`outline jump to “${figures.lastHeading.slice(0, 20)}…” × ${rounds}`, outline, 200);
  summary(`footnote link to its note at the end × ${rounds}`, footnotes, 200);
  const found = find.final - find.last;
  figure('find-counter-painted-after-last-key-ms', find.painted - find.last);
  figure('find-final-text-after-last-key-ms', found);
  console.log(
    `find “${query}” (${expected} in the text): counter “${find.text}” painted ${ms(find.painted - find.last)} after the last key ` +
      `(200 ms typing pause included; ${ms(find.painted - find.first)} after the first), final text set at ${ms(found)} (goal ≤ 1000 ms: ${find.painted - find.last <= 1000 ? 'met' : 'missed'}); CPU time of the program from the first key ${ms(findCpuMs)}`,
  );
  console.log(
    `load average at the end: ${loadavg()
      .map((value) => value.toFixed(1))
      .join(' ')}`,
  );
});
