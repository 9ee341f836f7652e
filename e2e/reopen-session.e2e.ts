// The tabs left open at a normal close come back at the next start without files: in their
// order, modes and reading positions, the active one shown; files gone since are skipped.
import { execFileSync, spawn, type ChildProcess } from 'node:child_process';
import { readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { eventually, fixtureFolder, freshFolders, launchApp, PATIENCE_MS, type RunningApp } from './app';
import { press, toastTexts, waitFor } from './page';

function xdotool(...args: string[]): string {
  return execFileSync('xdotool', args, { encoding: 'utf8', timeout: PATIENCE_MS }).trim();
}

function running(pid: number): boolean {
  try {
    // A zombie its parent has not reaped yet runs no more.
    return readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ').pop()!.charAt(0) !== 'Z';
  } catch {
    return false;
  }
}

/** Closes the window the way a user does, through the window manager, and waits for the program to end. */
async function closeNormally(app: RunningApp): Promise<void> {
  const pid = app.pid();
  const window = xdotool('search', '--sync', '--onlyvisible', '--pid', String(pid)).split('\n')[0];
  xdotool('windowactivate', '--sync', window);
  xdotool('key', '--clearmodifiers', 'alt+F4');
  expect(await eventually(() => !running(pid)), 'the program ended after its window was closed').toBe(true);
  await app.close().catch(() => undefined);
}

const parts = (title: string) => Array.from({ length: 40 }, (_, n) => `# ${title} ${n + 1}\n\n${'A line of reading text. '.repeat(30)}\n`).join('\n');

const tabNames = `[...document.querySelectorAll('[role=tab]')].map((tab) => tab.getAttribute('aria-label'))`;
const section = `document.querySelector('.status .section')?.textContent`;

/** Shows the tab of `name` and waits until its document is the one on screen in `mode`. */
function showTab(name: string, mode: string): string {
  return `
    document.querySelector('[role=tab][aria-label="${name}"]').click();
    ${waitFor(`document.title.startsWith('${name}') && document.querySelector('.panes.mode-${mode}')`)};
  `;
}

/** Scrolls the pane `scroller` until the line or heading reading `text` is at its top. */
function scrollTo(scroller: string, item: string, text: string): string {
  return `
    const scroller = ${waitFor(`document.querySelector('${scroller}')`)};
    const find = () => [...document.querySelectorAll('${scroller} ${item}')].find((element) => element.textContent === ${JSON.stringify(text)});
    ${waitFor(`find() || ((scroller.scrollTop += scroller.clientHeight / 2), false)`)};
    scroller.scrollTop += find().getBoundingClientRect().top - scroller.getBoundingClientRect().top;
    ${waitFor(`${section} === ${JSON.stringify(text.replace(/^# /, ''))}`)};
  `;
}

/** Where the document on screen is read: its mode and the section at the top of its primary pane. */
const seen = `({ mode: document.querySelector('.panes').className.match(/mode-(\\w+)/)[1], section: ${section} })`;

describe('reopening documents from last time', () => {
  const folder = fixtureFolder({
    'guide.md': parts('Guide'),
    'notes.md': parts('Notes'),
    'plan.md': parts('Plan'),
    'other.md': '# Other\n\nOn its own.\n',
  });
  const path = (name: string) => join(folder, name);
  const folders = freshFolders();
  let windowManager: ChildProcess;

  beforeAll(async () => {
    windowManager = spawn('openbox', [], { stdio: 'ignore' });
    // The window manager sets the current desktop once it manages the screen.
    const managing = await eventually(() => {
      try {
        xdotool('get_desktop');
        return true;
      } catch {
        return false;
      }
    });
    if (!managing) throw new Error('the window manager did not start');
  });
  afterAll(() => {
    windowManager?.kill('SIGTERM');
  });

  it('brings back the tabs in order, the active one, each tab’s mode and reading position', async () => {
    const first = await launchApp({ files: ['guide.md', 'notes.md', 'plan.md'].map(path), folders });
    try {
      await first.session.run(`
        ${waitFor(`document.querySelectorAll('[role=tab]').length === 3`)};
        ${showTab('notes.md', 'read')}
        ${press('e', { ctrl: true })}
        ${waitFor(`document.querySelector('.panes.mode-edit .cm-content')`)};
        ${scrollTo('.editor-pane .cm-scroller', '.cm-line', '# Notes 12')}
      `);
      await first.session.run(`
        ${showTab('plan.md', 'read')}
        ${press('e', { ctrl: true, shift: true })}
        ${waitFor(`document.querySelector('.panes.mode-split .markdown-body h1')`)};
        ${scrollTo('.reader-pane .reader-scroll', '.markdown-body h1', 'Plan 30')}
      `);
      await first.session.run(`
        ${showTab('guide.md', 'read')}
        ${scrollTo('.reader-pane .reader-scroll', '.markdown-body h1', 'Guide 25')}
      `);
    } catch (error) {
      await first.close();
      throw error;
    }
    await closeNormally(first);

    const second = await launchApp({ folders });
    try {
      const back = await second.session.run<{ tabs: string[]; title: string; guide: object; notes: object; plan: object }>(`
        ${waitFor(`document.querySelectorAll('[role=tab]').length === 3 && ${section} === 'Guide 25'`)};
        const tabs = ${tabNames};
        const title = document.title;
        const guide = ${seen};
        ${showTab('notes.md', 'edit')}
        ${waitFor(`${section} === 'Notes 12'`, 15000)};
        const notes = ${seen};
        ${showTab('plan.md', 'split')}
        ${waitFor(`${section} === 'Plan 30'`, 15000)};
        const plan = ${seen};
        return { tabs, title, guide, notes, plan };
      `);
      expect(back).toEqual({
        tabs: ['guide.md', 'notes.md', 'plan.md'],
        title: 'guide.md – Nivra',
        guide: { mode: 'read', section: 'Guide 25' },
        notes: { mode: 'edit', section: 'Notes 12' },
        plan: { mode: 'split', section: 'Plan 30' },
      });
    } catch (error) {
      await second.close();
      throw error;
    }
    await closeNormally(second);
  }, 300000);

  it('skips files deleted or no longer allowed with one notice, and reopens nothing when files are named at the start', async () => {
    rmSync(path('notes.md'));
    // The host forgets files beyond the newest 500 it was shown; this one is forgotten.
    const knownFiles = join(folders.XDG_DATA_HOME!, 'app.nivra.Nivra', 'known-files.json');
    const known = JSON.parse(readFileSync(knownFiles, 'utf8')) as string[];
    writeFileSync(knownFiles, JSON.stringify(known.filter((key) => !key.endsWith('/plan.md'))));
    const third = await launchApp({ folders });
    try {
      const seenAtStart = await third.session.run<{ tabs: string[]; notices: string[] }>(`
        ${waitFor(`document.querySelectorAll('[role=tab]').length === 1 && ${toastTexts}.length > 0`)};
        return { tabs: ${tabNames}, notices: ${toastTexts} };
      `);
      expect(seenAtStart).toEqual({
        tabs: ['guide.md'],
        notices: ['“notes.md”, “plan.md” from last time weren’t reopened: they were moved or deleted, or can’t be opened now.'],
      });
    } catch (error) {
      await third.close();
      throw error;
    }
    await closeNormally(third);

    const fourth = await launchApp({ files: [path('other.md')], folders });
    try {
      // The stored session names only the launched file once this run has settled on its tabs.
      const tabs = await fourth.session.run<string[]>(`
        ${waitFor(`JSON.parse(localStorage.getItem('nivra.session.v1') ?? '{}').tabs?.length === 1`)};
        return ${tabNames};
      `);
      expect(tabs).toEqual(['other.md']);
    } finally {
      await fourth.close();
    }
  }, 300000);
});
