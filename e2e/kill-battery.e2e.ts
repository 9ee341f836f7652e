import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { fixtureFolder, freshFolders, launchApp, type RunningApp } from './app';
import { answerDialog, press, waitFor } from './page';
import { Keys } from './webdriver';

const LOOPS = 20;
// Drafts are written at most 2000 ms after the first unwritten keystroke; the write itself
// and a busy machine's late timers may add this much on top.
const MISSING_LIMIT_MS = 2000 + 1500;
const SEED = Number(process.env.NIVRA_BATTERY_SEED ?? 20261213);

/** A small seeded generator (mulberry32), so a failing run can be repeated exactly. */
function random(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

interface Typed {
  token: string;
  startedAt: number;
}

const editorText = `[...document.querySelectorAll('.cm-line')].map((line) => line.textContent).join('\\n')`;

/** Switches the active document to edit mode and puts the cursor at its end. */
async function editAtEnd(app: RunningApp): Promise<string> {
  const text = await app.session.run<string>(`
    ${waitFor(`document.querySelector('[role=tab]')`, 60000)};
    ${press('e', { ctrl: true })}
    ${waitFor(`document.querySelector('.cm-content') && document.querySelector('.cm-line')`, 60000)};
    return ${editorText};
  `);
  await app.session.sendKeys('.cm-content', Keys.control + Keys.end);
  return text;
}

/** Types words until `durationMs` has passed; each word is noted with the moment its typing began. */
async function typeFor(app: RunningApp, loop: number, durationMs: number): Promise<Typed[]> {
  const typed: Typed[] = [];
  const end = Date.now() + durationMs;
  for (let word = 0; Date.now() < end; word++) {
    const token = `l${loop}w${word} `;
    typed.push({ token, startedAt: Date.now() });
    await app.session.sendKeys('.cm-content', token);
  }
  return typed;
}

describe('kill -9 while typing', () => {
  it(`recovers all but the last moments of typing, ${LOOPS} seeded loops (seed ${SEED})`, { timeout: LOOPS * 90_000 }, async () => {
    const next = random(SEED);
    const folder = fixtureFolder({ 'notes.md': '# Notes\n' });
    const notes = join(folder, 'notes.md');
    const folders = freshFolders();

    let app = await launchApp({ files: [notes], folders });
    try {
      // Drafts are written only once launch has settled: at the latest when the file is shown.
      await app.session.run(waitFor(`document.querySelector('.markdown-body h1')`, 60000));
      let text = await editAtEnd(app);
      for (let loop = 0; loop < LOOPS; loop++) {
        const typed = await typeFor(app, loop, 3000 + Math.floor(next() * 3000));
        const killedAt = Date.now();
        await app.kill();
        const changedElsewhere = next() < 0.3;
        if (changedElsewhere) writeFileSync(notes, `# Changed by another program ${loop}\n`);

        app = await launchApp({ files: [notes], folders });
        const question = await app.session.run<{ title: string; items: string[] }>(`
          const dialog = ${waitFor(`document.querySelector('[role=alertdialog]')`, 60000)};
          return {
            title: dialog.querySelector('#ask-title').textContent,
            items: [...dialog.querySelectorAll('.items li')].map((item) => item.textContent),
          };
        `);
        expect(question, `loop ${loop}`).toEqual({ title: 'Recover unsaved changes?', items: ['notes.md'] });
        const shown = await app.session.run<{ title: string; tabs: string[]; banner: boolean }>(`
          ${answerDialog('Recover')}
          ${waitFor(`document.title.startsWith('• ')`, 60000)};
          return {
            title: document.title,
            tabs: [...document.querySelectorAll('[role=tab] .name')].map((tab) => tab.textContent),
            banner: [...document.querySelectorAll('.banner button')].some((button) => button.textContent === 'Load their version'),
          };
        `);
        expect(shown, `loop ${loop}`).toEqual({ title: '• notes.md – Nivra', tabs: ['notes.md'], banner: changedElsewhere });

        const recovered = await editAtEnd(app);
        const everything = text + typed.map((word) => word.token).join('');
        expect(everything.startsWith(recovered), `loop ${loop}: the recovered text is what was typed`).toBe(true);
        let kept = text.length;
        const lost = typed.filter((word) => (kept += word.token.length) > recovered.length);
        for (const word of lost) {
          expect(killedAt - word.startedAt, `loop ${loop}: “${word.token}” was typed long before the kill`).toBeLessThan(MISSING_LIMIT_MS);
        }
        text = recovered;
      }
    } finally {
      await app.close().catch(() => undefined);
    }
  });
});
