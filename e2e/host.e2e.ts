import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { fixtureFolder, launchApp, secondLaunch, type RunningApp } from './app';
import { waitFor } from './page';

const hex = (text: string) => Buffer.from(text, 'utf8').toString('hex');

describe('host foundation', () => {
  const folder = fixtureFolder({
    'notes.md': '# Notes\r\n\r\nBody\r\n',
    'second.md': 'second',
    'never.md': 'never opened',
  });
  const notes = join(folder, 'notes.md');
  let app: RunningApp;

  beforeAll(async () => {
    app = await launchApp({ files: [notes] });
  });
  afterAll(async () => {
    await app?.close();
  });

  it('serves the launch file from the read-ahead with its stat record', async () => {
    const seen = await app.session.run<{ stat: unknown; keys: string[]; body: string }>(`
      const shell = window.__NIVRA_SHELL__;
      const answer = new Uint8Array(await shell.invoke('read_launch_file', { path: ${JSON.stringify(notes)} }));
      const length = answer[0] | (answer[1] << 8) | (answer[2] << 16) | (answer[3] << 24);
      const decoder = new TextDecoder();
      return {
        stat: JSON.parse(decoder.decode(answer.subarray(4, 4 + length))),
        keys: Object.keys(JSON.parse(decoder.decode(answer.subarray(4, 4 + length)))),
        body: decoder.decode(answer.subarray(4 + length)),
      };
    `);
    expect(seen.body).toBe('# Notes\r\n\r\nBody\r\n');
    expect(seen.stat).toMatchObject({ path: notes, name: 'notes.md', size: 17 });
    expect(seen.keys).toEqual(['path', 'name', 'modified', 'size', 'identity']);
  });

  it('answers launch_files once', async () => {
    const lists = await app.session.run<unknown[]>(`
      const shell = window.__NIVRA_SHELL__;
      return [await shell.invoke('launch_files'), await shell.invoke('launch_files')];
    `);
    expect(lists).toEqual([[notes], []]);
  });

  it('answers command errors as their exact strings', async () => {
    const errors = await app.session.run<string[]>(`
      const shell = window.__NIVRA_SHELL__;
      const failure = (call) => call.then(() => 'no error', (error) => error);
      return [
        await failure(shell.invoke('write_file', new TextEncoder().encode('x'), { headers: { 'x-nivra-path': ${JSON.stringify(hex('relative/notes.md'))} } })),
        await failure(shell.invoke('read_file', { path: ${JSON.stringify(join(folder, 'never.md'))} })),
        await failure(shell.invoke('write_file', { path: 'x' })),
      ];
    `);
    expect(errors).toEqual(['BadRequest|path must be absolute', `NotAllowed|${join(folder, 'never.md')} wasn't opened in Nivra`, 'BadRequest|expected file contents']);
  });

  it('saves through write_file and answers the new stat', async () => {
    const stat = await app.session.run<{ size: number }>(`
      return window.__NIVRA_SHELL__.invoke('write_file', new TextEncoder().encode('saved\\n'),
        { headers: { 'x-nivra-path': ${JSON.stringify(hex(notes))} } });
    `);
    expect(stat.size).toBe(6);
    expect(readFileSync(notes, 'utf8')).toBe('saved\n');
  });

  it('lists the start-up steps in order', async () => {
    const steps = await app.session.run<[string, number][]>(`return window.__NIVRA_SHELL__.invoke('startup_steps');`);
    expect(steps.map(([name]) => name)).toEqual(['gtk-application', 'setup', 'window-requested', 'window-created']);
    const times = steps.map(([, ms]) => ms);
    expect([...times].sort((a, b) => a - b)).toEqual(times);
    const start = await app.session.run<number>(`return window.__NIVRA_SHELL__.invoke('process_start_ms');`);
    expect(Math.abs(Date.now() - start)).toBeLessThan(10 * 60 * 1000);
  });

  it('hands a second launch to the running window as an event', async () => {
    await app.session.execute(`
      window.__opened = [];
      window.__NIVRA_SHELL__.listen('nivra://open-files', (paths) => window.__opened.push(paths));
    `);
    expect(await secondLaunch(['--flag', 'second.md', 'missing.md'], folder)).toBe(0);
    const opened = await app.session.run<string[][]>(`
      ${waitFor(`window.__opened.length > 0`)};
      return window.__opened;
    `);
    expect(opened).toEqual([[join(folder, 'second.md')]]);
    const stat = await app.session.run<{ name: string }>(`return window.__NIVRA_SHELL__.invoke('stat_file', { path: ${JSON.stringify(join(folder, 'second.md'))} });`);
    expect(stat.name).toBe('second.md');
  });

  it('shows the start page with the launched file read through the command channel', async () => {
    const text = await app.session.run<string>(`
      ${waitFor(`document.body.innerText.includes('notes.md')`)};
      return document.body.innerText;
    `);
    expect(text).toContain('notes.md');
  });
});
