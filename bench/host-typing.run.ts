// Typing into a 1 MB Markdown document in split view, through real key input: how soon
// the editor paints each keystroke, and how long the reader takes to show the new text.
// TYPING_MB=n types into an n MB document of the same kind instead.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- \
//     npx vitest run --config bench/host.vitest.config.ts host-typing

import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, it } from 'vitest';
import { fixtureFolder, launchApp, type RunningApp } from '../e2e/app';
import { waitFor } from '../e2e/page';
import { caretInMiddleParagraph, typingCorpus } from '../e2e/typing-corpus';
import { Keys } from '../e2e/webdriver';
import { benchFigures } from './figures.mjs';

const bursts = 10;
const keysPerBurst = 20;
// About 110 words a minute: brisk typing, yet the editor's 120 ms write-back waits for the pause after a burst.
const keyGapMs = 90;
const megabytes = Math.max(1, Number(process.env.TYPING_MB) || 1);

let app: RunningApp;
let size = 0;
let lineCount = 0;

beforeAll(async () => {
  const text = typingCorpus(megabytes);
  size = Buffer.byteLength(text);
  lineCount = text.split('\n').length;
  const path = join(fixtureFolder({}), 'typing.md');
  writeFileSync(path, text);
  app = await launchApp({ files: [path] });
  await app.session.setTimeouts(280000);
  await app.session.run(waitFor(`document.querySelector('.markdown-body h2')`, 240000));
  await app.session.chord(Keys.control, Keys.shift, 'e');
  await app.session.run(waitFor(`document.querySelector('.editor-pane .cm-line')`, 240000));
  // A long document's whole render follows its first part: typing starts once it is in.
  await app.session.run(waitFor(`document.querySelector('.reader-scroll[aria-busy="false"]')`, 240000));
}, 600000);
afterAll(async () => {
  await app?.close();
});

const percentile = (values: number[], p: number) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * p))];
const ms = (value: number) => `${value.toFixed(1)} ms`;

it('typing in split view', async () => {
  await caretInMiddleParagraph(app.session);

  // Every keydown is stamped in the capture phase, before the editor sees it. The editor's
  // answer is the first change to its content's DOM after that; the frame that carries the
  // change is the next animation frame, and a message posted from that frame's callback is
  // delivered only after the frame's style, layout and paint are done. So "key to painted
  // frame" runs from the stamp to that message, for every key still waiting on the change.
  // The compositor's own latency to the screen is not visible to the page and not included.
  await app.session.run(`
    const content = document.querySelector('.editor-pane .cm-content');
    const article = document.querySelector('.markdown-body');
    const probe = (window.__typingProbe = { keys: [], waiting: [], changed: [], lastKey: 0, stamps: [], renders: [], frames: [], expected: '' });
    // Resolves after the next frame has been painted: a message posted from the frame's callback.
    const afterPaint = (callback) => requestAnimationFrame(() => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => callback(performance.now());
      channel.port2.postMessage(null);
    });
    let frameArmed = false;
    window.addEventListener('keydown', (event) => {
      if (event.key.length !== 1) return;
      probe.lastKey = performance.now();
      probe.waiting.push(probe.lastKey);
      probe.stamps.push(probe.lastKey);
    }, true);
    new MutationObserver(() => {
      if (probe.waiting.length === 0) return;
      probe.changed.push(...probe.waiting.splice(0));
      if (frameArmed) return;
      frameArmed = true;
      afterPaint((now) => {
        frameArmed = false;
        for (const start of probe.changed.splice(0)) probe.keys.push(now - start);
      });
    }).observe(content, { childList: true, subtree: true, characterData: true });
    // A new render replaces the article's changed top-level blocks, its children; the render
    // the burst waits for is the first after which the article holds the burst's text.
    new MutationObserver(() => {
      const holds = probe.expected !== '' && article.textContent.includes(probe.expected);
      afterPaint((now) => probe.renders.push({ at: now, holds }));
    }).observe(article, { childList: true });
    const tick = (now) => {
      probe.frames.push(now);
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  `);

  const renders: number[] = [];
  const longestFrames: number[] = [];
  let extraRenders = 0;
  const keyGaps: number[] = [];
  for (let burst = 0; burst < bursts; burst++) {
    const text = ` burst${String.fromCharCode(97 + burst)}${'typingword'.repeat(2)}`.slice(0, keysPerBurst);
    await app.session.run(
      `
      window.__typingProbe.renders = [];
      window.__typingProbe.expected = args[0];
      window.__typingProbe.frames = [];
      window.__typingProbe.stamps = [];
    `,
      text.trim(),
    );
    await app.session.type(text, keyGapMs);
    const figure = await app.session.run<{ keyGaps: number[]; render: number; renders: number; longestFrame: number; editor: boolean; reader: boolean }>(
      `
      const probe = window.__typingProbe;
      // A slow key inside the burst may let an early render through; the burst's whole text is
      // in the first render that holds its last word. On a busy machine, and for a long
      // document, it may take many seconds; it is waited for.
      const deadline = performance.now() + 240000;
      const arrived = () => probe.renders.findIndex((render) => render.holds && render.at > probe.lastKey);
      while (arrived() < 0 && performance.now() < deadline) await new Promise((r) => setTimeout(r, 10));
      if (arrived() < 0) throw new Error('the reader never showed the burst');
      const shown = probe.renders[arrived()].at;
      probe.expected = '';
      const frames = probe.frames.filter((time) => time >= probe.lastKey && time <= shown + 20);
      const gaps = frames.slice(1).map((time, i) => time - frames[i]);
      return {
        keyGaps: probe.stamps.slice(1).map((time, i) => time - probe.stamps[i]),
        render: shown - probe.lastKey,
        renders: arrived() + 1,
        longestFrame: Math.max(0, ...gaps),
        editor: document.querySelector('.editor-pane .cm-content').textContent.includes(args[0]),
        reader: document.querySelector('.markdown-body').textContent.includes(args[0]),
      };
    `,
      text.trim(),
    );
    if (!figure.editor || !figure.reader) throw new Error(`“${text.trim()}” missing: editor ${figure.editor}, reader ${figure.reader}`);
    extraRenders += figure.renders - 1;
    keyGaps.push(...figure.keyGaps);
    renders.push(figure.render);
    longestFrames.push(figure.longestFrame);
    await new Promise((resolve) => setTimeout(resolve, 300));
  }

  const keys = await app.session.run<number[]>(`return window.__typingProbe.keys;`);
  const frame = await app.session.run<number>(`
    const stamps = [];
    for (let i = 0; i < 61; i++) stamps.push(await new Promise((r) => requestAnimationFrame(r)));
    return (stamps[60] - stamps[0]) / 60;
  `);
  console.log(`document: ${(size / 1048576).toFixed(2)} MB, ${lineCount} lines, split view; ${bursts} bursts of ${keysPerBurst} keys, ${keyGapMs} ms apart`);
  console.log(`time between keydowns as delivered: median ${ms(percentile(keyGaps, 0.5))}, worst ${ms(Math.max(...keyGaps))}`);
  console.log(`frame interval when idle: ${ms(frame)}`);
  console.log(
    `key to painted editor frame (${keys.length} of ${bursts * keysPerBurst} keys): median ${ms(percentile(keys, 0.5))}, ` +
      `90th percentile ${ms(percentile(keys, 0.9))}, 95th percentile ${ms(percentile(keys, 0.95))}, worst ${ms(Math.max(...keys))}`,
  );
  console.log(
    `last key of a burst to the reader's new render painted: median ${ms(percentile(renders, 0.5))}, worst ${ms(Math.max(...renders))} ` +
      `(the write-back and the render delay included)`,
  );
  console.log(`renders that reached the reader in the middle of a burst: ${extraRenders}`);
  console.log(`longest frame between the last key and the new render on screen: median ${ms(percentile(longestFrames, 0.5))}, worst ${ms(Math.max(...longestFrames))}`);
  const figure = benchFigures('host-typing');
  const at = `${megabytes}mb`;
  figure(`${at}-keydown-gap-median-ms`, percentile(keyGaps, 0.5));
  figure(`${at}-idle-frame-ms`, frame);
  figure(`${at}-key-to-paint-median-ms`, percentile(keys, 0.5));
  figure(`${at}-key-to-paint-p90-ms`, percentile(keys, 0.9));
  figure(`${at}-key-to-paint-p95-ms`, percentile(keys, 0.95));
  figure(`${at}-key-to-paint-worst-ms`, Math.max(...keys));
  figure(`${at}-last-key-to-reader-median-ms`, percentile(renders, 0.5));
  figure(`${at}-last-key-to-reader-worst-ms`, Math.max(...renders));
  figure(`${at}-renders-mid-burst`, extraRenders);
  figure(`${at}-longest-frame-after-burst-worst-ms`, Math.max(...longestFrames));
}, 600000);
