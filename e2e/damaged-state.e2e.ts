// The program's own stored files damaged between runs, and a start without a display:
// the program starts (or says why not), and loses nothing that was not already lost.
import { mkdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { fixtureFolder, freshFolders, launchApp, runProgram } from './app';

const APP_ID = 'app.nivra.Nivra';

interface Damage {
  name: string;
  windowState: string | Buffer;
  knownFiles: string | Buffer;
  drafts: string | Buffer;
}

const damages: Damage[] = [
  { name: 'truncated', windowState: '{"width":9', knownFiles: '["/tmp/a.md", "/tm', drafts: '[{"name":"a.md","te' },
  { name: 'empty', windowState: '', knownFiles: '', drafts: '' },
  {
    name: 'wrong types',
    windowState: '{"maximized":1,"width":"wide","x":[],"y":{}}',
    knownFiles: '{"files":["/tmp/a.md"]}',
    drafts: '{"drafts":true}',
  },
  {
    name: 'huge',
    windowState: '{"width":900}' + ' '.repeat(5 << 20),
    knownFiles: '["/tmp/a.md"' + ' '.repeat(3 << 20) + ']',
    drafts: JSON.stringify('x'.repeat(5 << 20)),
  },
  {
    name: 'not UTF-8',
    windowState: Buffer.from([0xff, 0xfe, 0x7b, 0x7d]),
    knownFiles: Buffer.from([0x5b, 0x22, 0xc3, 0x28, 0x22, 0x5d]),
    drafts: Buffer.from([0x5b, 0xff, 0x5d]),
  },
];

describe('damaged stored files', () => {
  it.each(damages.map((d) => [d.name, d] as const))('%s: the program starts and keeps the drafts file', async (_name, damage) => {
    const folders = freshFolders();
    const data = join(folders.XDG_DATA_HOME!, APP_ID);
    const config = join(folders.XDG_CONFIG_HOME!, APP_ID);
    mkdirSync(join(data, 'recovery'), { recursive: true });
    mkdirSync(config, { recursive: true });
    writeFileSync(join(config, 'window-state.json'), damage.windowState);
    writeFileSync(join(data, 'known-files.json'), damage.knownFiles);
    const drafts = join(data, 'recovery', 'unsaved-drafts.json');
    writeFileSync(drafts, damage.drafts);

    const folder = fixtureFolder({ 'notes.md': '# Still opens\n' });
    const app = await launchApp({ files: [join(folder, 'notes.md')], folders });
    try {
      const text = await app.session.run<string>(`
        for (let i = 0; i < 400 && !document.body.innerText.includes('Still opens'); i++) await new Promise((r) => setTimeout(r, 50));
        return document.body.innerText;
      `);
      expect(text).toContain('Still opens');
      // Reading the damaged drafts neither fails nor throws them away.
      const read = await app.session.run<string>(`return window.__NIVRA_SHELL__.invoke('drafts_read');`);
      expect(typeof read).toBe('string');
      expect(readFileSync(drafts).equals(Buffer.from(damage.drafts))).toBe(true);
      // The repaired list is written back, private to the user, with the launched file.
      const known = JSON.parse(readFileSync(join(data, 'known-files.json'), 'utf8'));
      expect(known).toContain(join(folder, 'notes.md'));
      expect(statSync(join(data, 'known-files.json')).mode & 0o777).toBe(0o600);
      expect(statSync(data).mode & 0o777).toBe(0o700);
    } finally {
      await app.close();
    }
  });
});

describe('start without a display', () => {
  it('stops with the reason instead of crashing', async () => {
    const env = { ...process.env, ...freshFolders() };
    delete env.DISPLAY;
    delete env.WAYLAND_DISPLAY;
    const outcome = await runProgram([], { env });
    expect(outcome.code).toBe(1);
    expect(outcome.stderr).toContain('error while running Nivra: cannot open the display');
  });
});
