// Storms and full disks: many files at once, a file rewritten under unsaved edits, and saves
// and drafts onto file systems that are full, read-only or gone.

import { execFileSync } from 'node:child_process';
import { appendFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, renameSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { eventually, fixtureFolder, freshFolders, launchApp, secondLaunch, type RunningApp } from './app';
import { press, toastTexts, waitFor } from './page';
import { Keys } from './webdriver';

const tabNames = `[...document.querySelectorAll('[role=tab]')].map((tab) => tab.getAttribute('aria-label').split(',')[0])`;
const editorText = `[...document.querySelectorAll('.cm-content .cm-line')].map((line) => line.textContent).join('\\n')`;
const roundTrip = `return await window.__NIVRA_SHELL__.invoke('process_uptime_ms');`;

/** Resident memory of the program and every process under it (its web and network processes), in MB. */
function memoryMb(root: number): number {
  const rows = execFileSync('ps', ['-e', '-o', 'pid=,ppid=,rss='], { encoding: 'utf8' })
    .trim()
    .split('\n')
    .map((row) => row.trim().split(/\s+/).map(Number));
  const tree = new Set([root]);
  for (let grew = true; grew;) {
    grew = false;
    for (const [pid, parent] of rows) {
      if (tree.has(parent) && !tree.has(pid)) {
        tree.add(pid);
        grew = true;
      }
    }
  }
  return Math.round(rows.filter(([pid]) => tree.has(pid)).reduce((sum, [, , rss]) => sum + rss, 0) / 1024);
}

function markdownFiles(count: number, prefix: string): Record<string, string> {
  return Object.fromEntries(
    Array.from({ length: count }, (_, i) => `${prefix}${String(i).padStart(3, '0')}.md`).map((name) => [name, `# ${name}\n\nText of ${name}.\n`]),
  );
}

/** Opens the active document in the editor, types `word` at its end and waits for the unsaved mark. */
async function typeAtEnd(app: RunningApp, word: string): Promise<void> {
  await app.session.run(`
    ${waitFor(`document.querySelector('[role=tab]')`)};
    if (!document.querySelector('.cm-content')) ${press('e', { ctrl: true })}
    ${waitFor(`document.querySelector('.cm-content')`)};
  `);
  await app.session.sendKeys('.cm-content', `${Keys.control}${Keys.end}`);
  await app.session.sendKeys('.cm-content', word);
  await app.session.run(waitFor(`document.title.startsWith('• ')`));
}

/** Closes every tab, one Ctrl+W at a time; none has unsaved edits. */
async function closeAll(app: RunningApp): Promise<void> {
  await app.session.run(`
    for (let left = document.querySelectorAll('[role=tab]').length; left > 0; left--) {
      ${press('w', { ctrl: true })}
      ${waitFor(`document.querySelectorAll('[role=tab]').length === left - 1`, 120000)};
    }
  `);
}

describe('storms of files', () => {
  it('opens 200 files named on one command line once each, in command-line order', async () => {
    const files = markdownFiles(200, 'f');
    const folder = fixtureFolder(files);
    const names = Object.keys(files);
    const started = performance.now();
    const app = await launchApp({ files: names.map((name) => join(folder, name)) });
    try {
      const opened = await app.session.run<string[]>(`return ${waitFor(`document.querySelectorAll('[role=tab]').length >= ${names.length} && ${tabNames}`, 240000)}`);
      const openSeconds = (performance.now() - started) / 1000;
      expect(opened).toEqual(names);
      expect(await app.session.run<number>(roundTrip)).toBeGreaterThan(0);
      expect(await app.session.run<string[]>(`return ${tabNames}`)).toEqual(names);
      const open = memoryMb(app.pid());
      await closeAll(app);
      const closed = await eventually(() => app.session.run<boolean>(`return document.querySelectorAll('[role=tab]').length === 0`));
      expect(closed).toBe(true);
      console.log(
        `storm: 200 files from one command line opened in ${openSeconds.toFixed(1)} s (launch included); ` +
          `memory ${open} MB with them open, ${memoryMb(app.pid())} MB after closing them`,
      );
    } finally {
      await app.close();
    }
  });

  it('opens each file of 50 second launches within a second once, answering throughout', async () => {
    const files = { ...markdownFiles(50, 's'), 'common.md': '# Common\n' };
    const folder = fixtureFolder(files);
    const names = Object.keys(files);
    const app = await launchApp();
    let storming = true;
    let pinging: Promise<void> = Promise.resolve();
    try {
      const calm = performance.now();
      expect(await app.session.run<number>(roundTrip)).toBeGreaterThan(0);
      const calmMs = performance.now() - calm;
      const start = memoryMb(app.pid());
      const trips: number[] = [];
      pinging = (async () => {
        while (storming) {
          const sent = performance.now();
          await app.session.run(roundTrip);
          trips.push(performance.now() - sent);
        }
      })();
      // Every launch names its own file and one they all share.
      const codes = await Promise.all(names.slice(0, 50).map((name) => secondLaunch([name, 'common.md'], folder, 180000)));
      const opened = await app.session.run<string[]>(`return ${waitFor(`document.querySelectorAll('[role=tab]').length >= ${names.length} && ${tabNames}`, 120000)}`);
      storming = false;
      await pinging;
      expect(codes.every((code) => code === 0)).toBe(true);
      expect([...opened].sort()).toEqual([...names].sort());
      expect(trips.length).toBeGreaterThan(0);
      const open = memoryMb(app.pid());
      await closeAll(app);
      console.log(
        `storm: 50 second launches opened ${opened.length} files; ${trips.length} round trips meanwhile, the slowest ` +
          `${Math.round(Math.max(...trips))} ms (${Math.round(calmMs)} ms before the storm); memory ${start} MB at start, ${open} MB with them open, ` +
          `${memoryMb(app.pid())} MB after closing them`,
      );
    } finally {
      storming = false;
      await pinging.catch(() => undefined);
      await app.close();
    }
  });
});

describe('a file rewritten 20 times a second under unsaved edits', () => {
  it('raises the banner once, loses no edit and does not reload', async () => {
    const folder = fixtureFolder({ 'busy.md': '# Busy\n\nTheirs 0\n' });
    const path = join(folder, 'busy.md');
    const app = await launchApp({ files: [path] });
    let writer: ReturnType<typeof setInterval> | undefined;
    try {
      await typeAtEnd(app, 'Mine');
      let writes = 0;
      writer = setInterval(() => writeFileSync(path, `# Busy\n\nTheirs ${++writes}\n`), 50);
      const typed = ['Mine'];
      for (const word of [' one', ' two', ' three', ' four', ' five']) {
        await app.session.run(`window.dispatchEvent(new Event('focus'));`);
        await app.session.sendKeys('.cm-content', word);
        typed.push(word);
      }
      const banner = await app.session.run<string>(`
        window.dispatchEvent(new Event('focus'));
        return ${waitFor(`document.querySelector('.banner.warning')?.textContent`)};
      `);
      await eventually(() => writes >= 40);
      clearInterval(writer);
      writer = undefined;
      expect(banner).toContain('“busy.md” was changed by another program. You have unsaved edits here.');
      const expected = `# Busy\n\nTheirs 0\n${typed.join('')}`;
      // Focus brings a check of the file; once the writes have stopped it must find nothing new to do.
      const seen = await app.session.run<{ text: string; banners: number; title: string; toasts: string[] }>(`
        window.dispatchEvent(new Event('focus'));
        ${waitFor(`${editorText} === ${JSON.stringify(expected)}`)};
        window.dispatchEvent(new Event('focus'));
        await new Promise((resolve) => requestAnimationFrame(() => resolve()));
        return {
          text: ${editorText},
          banners: document.querySelectorAll('.banner.warning').length,
          title: document.title,
          toasts: ${toastTexts},
        };
      `);
      expect(seen.text).toBe(expected);
      expect(seen.banners).toBe(1);
      expect(seen.title).toBe('• busy.md – Nivra');
      expect(seen.toasts.filter((text) => text.includes('reloaded'))).toEqual([]);
      console.log(`storm: busy.md was rewritten ${writes} times while it was being edited`);
    } finally {
      if (writer) clearInterval(writer);
      await app.close();
    }
  });
});

/** Whether this machine lets the suite mount a file system (it runs as root in CI). */
function canMount(): boolean {
  const probe = mkdtempSync(join(tmpdir(), 'nivra-mount-probe-'));
  try {
    execFileSync('mount', ['-t', 'tmpfs', '-o', 'size=64k', 'nivra-probe', probe], { stdio: 'ignore' });
    execFileSync('umount', [probe], { stdio: 'ignore' });
    return true;
  } catch {
    return false;
  } finally {
    rmSync(probe, { recursive: true, force: true });
  }
}

const mountable = canMount();
if (!mountable) console.log('storms: mounting a tmpfs is not permitted here, so the full and read-only disk tests are skipped');

function mountTmpfs(at: string, size: string): void {
  mkdirSync(at, { recursive: true });
  execFileSync('mount', ['-t', 'tmpfs', '-o', `size=${size}`, 'nivra-test', at]);
}

function remount(at: string, mode: 'ro' | 'rw'): void {
  execFileSync('mount', ['-o', `remount,${mode}`, at]);
}

/** Fills the file system holding `file` to the last block. */
function fill(file: string): void {
  const chunk = Buffer.alloc(4096, 0x78);
  try {
    for (;;) appendFileSync(file, chunk);
  } catch (error) {
    if ((error as NodeJS.ErrnoException).code !== 'ENOSPC') throw error;
  }
  try {
    for (;;) appendFileSync(file, 'x');
  } catch (error) {
    if ((error as NodeJS.ErrnoException).code !== 'ENOSPC') throw error;
  }
}

describe.skipIf(!mountable)('saving where the disk refuses', () => {
  const root = mkdtempSync(join(tmpdir(), 'nivra-disk-'));
  const disk = join(root, 'disk');
  const folders = freshFolders();
  const draftFile = join(folders.XDG_DATA_HOME!, 'app.nivra.Nivra/recovery/unsaved-drafts.json');
  const original = '# Doc\n\nOriginal.\n';
  let app: RunningApp;

  beforeAll(async () => {
    mountTmpfs(disk, '256k');
    for (const name of ['full', 'readonly', 'deleted', 'renamed']) {
      mkdirSync(join(disk, name));
      writeFileSync(join(disk, name, 'doc.md'), original);
    }
    app = await launchApp({ files: ['full', 'readonly', 'deleted', 'renamed'].map((name) => join(disk, name, 'doc.md')), folders });
    await app.session.run(waitFor(`document.querySelectorAll('[role=tab]').length === 4`));
  });
  afterAll(async () => {
    await app?.close();
    execFileSync('umount', ['-l', disk]);
    rmSync(root, { recursive: true, force: true });
  });

  /** Makes the tab of `folder`'s document active and types `word` at its end. */
  async function typeInto(folder: string, word: string): Promise<void> {
    const file = join(disk, folder, 'doc.md');
    await app.session.run(`
      [...document.querySelectorAll('[role=tab]')].find((tab) => tab.getAttribute('aria-description') === ${JSON.stringify(file)}).click();
      ${waitFor(`document.querySelector('[role=tab][aria-selected=true]')?.getAttribute('aria-description') === ${JSON.stringify(file)}`)};
    `);
    await typeAtEnd(app, word);
  }

  /** Saves with Ctrl+S and gives the error toast that the failure shows. */
  async function failingSave(): Promise<string> {
    await app.session.run(`document.querySelectorAll('.toast').forEach((toast) => toast.remove());`);
    await app.session.sendKeys('.cm-content', `${Keys.control}s`);
    return app.session.run<string>(`return ${waitFor(`${toastTexts}.find((text) => text.includes('doc.md'))`)}`);
  }

  async function save(): Promise<void> {
    await app.session.sendKeys('.cm-content', `${Keys.control}s`);
    await app.session.run(waitFor(`!document.title.startsWith('• ')`));
  }

  /** Whether the draft store holds `text` for the document in `folder`. */
  function draftHolds(folder: string, text: string): Promise<boolean> {
    return eventually(() => {
      if (!existsSync(draftFile)) return false;
      const drafts = JSON.parse(readFileSync(draftFile, 'utf8')) as { file?: string; text: string }[];
      return drafts.some((draft) => draft.file?.endsWith(join(folder, 'doc.md')) && draft.text === text);
    });
  }

  const edited = `${original}Edit`;

  it.each([
    {
      name: 'a full file system',
      folder: 'full',
      refuse: () => fill(join(disk, 'filler')),
      allow: () => rmSync(join(disk, 'filler')),
      cause: 'No space left on device',
      at: 'full',
    },
    {
      name: 'a file system remounted read-only',
      folder: 'readonly',
      refuse: () => remount(disk, 'ro'),
      allow: () => remount(disk, 'rw'),
      cause: 'read-only',
      at: 'readonly',
    },
    {
      name: 'a folder renamed while the file is open',
      folder: 'renamed',
      refuse: () => renameSync(join(disk, 'renamed'), join(disk, 'moved')),
      allow: () => renameSync(join(disk, 'moved'), join(disk, 'renamed')),
      cause: 'no longer exists',
      at: 'moved',
    },
  ])('$name: says why, keeps the original and the draft, and saves once allowed', async ({ folder, refuse, allow, cause, at }) => {
    await typeInto(folder, 'Edit');
    refuse();
    try {
      const message = await failingSave();
      expect(message).toContain(cause);
      expect(readFileSync(join(disk, at, 'doc.md'), 'utf8')).toBe(original);
      expect(await app.session.run<string>(`return document.title`)).toBe('• doc.md – Nivra');
      expect(await app.session.run<string>(`return ${editorText}`)).toBe(edited);
      expect(await draftHolds(folder, edited)).toBe(true);
    } finally {
      allow();
    }
    await save();
    expect(readFileSync(join(disk, folder, 'doc.md'), 'utf8')).toBe(edited);
  });

  it('a file deleted while open is written again by the next save, with the edits', async () => {
    await typeInto('deleted', 'Edit');
    rmSync(join(disk, 'deleted', 'doc.md'));
    await save();
    expect(readFileSync(join(disk, 'deleted', 'doc.md'), 'utf8')).toBe(edited);
  });
});

describe.skipIf(!mountable)('a drafts folder that is full or read-only', () => {
  it.each(['full', 'read-only'] as const)('%s: typing goes on and a warning says drafts cannot be kept', async (state) => {
    const folders = freshFolders();
    const recovery = join(folders.XDG_DATA_HOME!, 'app.nivra.Nivra/recovery');
    mountTmpfs(recovery, '64k');
    const folder = fixtureFolder({ 'notes.md': '# Notes\n' });
    let app: RunningApp | undefined;
    try {
      if (state === 'full') fill(join(recovery, 'filler'));
      else remount(recovery, 'ro');
      app = await launchApp({ files: [join(folder, 'notes.md')], folders });
      await typeAtEnd(app, 'First');
      const warning = await app.session.run<string>(`return ${waitFor(`${toastTexts}.find((text) => text.includes('can’t be kept for recovery'))`)}`);
      expect(warning).toContain(state === 'full' ? 'No space left on device' : 'Read-only file system');
      await app.session.sendKeys('.cm-content', ' second');
      const text = await app.session.run<string>(`return ${waitFor(`${editorText} === '# Notes\\nFirst second' && ${editorText}`)}`);
      expect(text).toBe('# Notes\nFirst second');
      expect(await app.session.run<number>(roundTrip)).toBeGreaterThan(0);
    } finally {
      await app?.close();
      execFileSync('umount', ['-l', recovery]);
    }
  });
});
