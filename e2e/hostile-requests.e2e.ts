// The command channel under attack from the page: every malformed or hostile request is
// answered with its clear error, the program stays up, and nothing outside the opening
// policy is read or written.
import { execFileSync } from 'node:child_process';
import { mkdirSync, readdirSync, readFileSync, statSync, symlinkSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { fixtureFolder, launchApp, type RunningApp } from './app';

const hex = (text: string) => Buffer.from(text, 'utf8').toString('hex');
const NUL = '\u0000';

/** Every regular file under `folder` with its bytes, so a test can see that nothing changed. */
function snapshot(folder: string): Record<string, string> {
  const files: Record<string, string> = {};
  const walk = (dir: string) => {
    for (const entry of readdirSync(dir, { withFileTypes: true })) {
      const path = join(dir, entry.name);
      if (entry.isDirectory()) walk(path);
      else if (entry.isFile()) files[path] = readFileSync(path).toString('base64');
      else files[path] = `special ${statSync(path, { throwIfNoEntry: false })?.mode ?? 'link'}`;
    }
  };
  walk(folder);
  return files;
}

interface Case {
  name: string;
  /** Page script: `call(command, args, options)` answers "ok" or the error text. */
  body: string;
  expected: string | RegExp;
}

describe('hostile requests', () => {
  const outside = fixtureFolder({ 'secret.txt': 'private', 'secret.md': 'private' });
  const folder = fixtureFolder({ 'notes.md': '# Notes\n', 'tool.sh': '#!/bin/sh\necho safe\n', 'logo.png': 'PNG' });
  mkdirSync(join(folder, 'sub'));
  symlinkSync(join(outside, 'secret.txt'), join(folder, 'escape.png'));
  symlinkSync(join(outside, 'secret.txt'), join(folder, 'escape.md'));
  symlinkSync('/etc/passwd', join(folder, 'passwd.md'));
  symlinkSync('/dev/zero', join(folder, 'zero.png'));
  execFileSync('mkfifo', [join(folder, 'pipe.png'), join(folder, 'pipe.md')]);
  const answers = join(fixtureFolder({}), 'answers.json');
  writeFileSync(answers, '[]');
  const notes = join(folder, 'notes.md');
  const tool = join(folder, 'tool.sh');
  let app: RunningApp;
  let before: Record<string, string>;

  beforeAll(async () => {
    app = await launchApp({ files: [notes, tool], args: ['--dialog-answers', answers] });
    before = { ...snapshot(folder), ...snapshot(outside) };
    await app.session.execute(`
      window.__call = (command, args, options) =>
        window.__NIVRA_SHELL__.invoke(command, args, options).then(() => 'ok', (error) => String(error));
      window.__status = async (url, init) => {
        const response = await fetch(url, init);
        return response.status + ' ' + (await response.text()).slice(0, 200);
      };
    `);
  });
  afterAll(async () => {
    await app?.close();
  });

  const write = (path: string) => `return __call('write_file', new TextEncoder().encode('overwritten'), { headers: { 'x-nivra-path': ${JSON.stringify(path)} } });`;
  const json = (command: string, args: Record<string, unknown>) => `return __call(${JSON.stringify(command)}, ${JSON.stringify(args)});`;
  const asset = (relative: string) => json('read_asset', { docPath: notes, relative });
  const link = (relative: string) => json('resolve_linked', { docPath: notes, relative });
  const blocked = (target: string) => `Blocked|${target} is a device, not a file`;
  const filters: unknown[] = [];

  const cases: Case[] = [
    { name: 'unknown command', body: json('no_such_command', {}), expected: 'command no_such_command not found' },
    { name: 'GET instead of POST', body: `return __status('/__ipc/read_file');`, expected: /^403 / },
    { name: 'PUT instead of POST', body: `return __status('/__ipc/read_file', { method: 'PUT', body: '{}' });`, expected: /^403 / },
    { name: 'missing path header', body: `return __call('write_file', new Uint8Array([1]));`, expected: 'BadRequest|missing path' },
    { name: 'odd path header', body: write('2f6'), expected: 'BadRequest|invalid path encoding' },
    { name: 'non-hex path header', body: write('2fzz'), expected: 'BadRequest|invalid path encoding' },
    { name: 'non-ASCII path header', body: write('2f\u00e9'), expected: 'BadRequest|missing path' },
    { name: 'not UTF-8 path header', body: write('2fff2e6d64'), expected: 'BadRequest|invalid path encoding' },
    { name: 'NUL in path header', body: write(hex(`${tool}${NUL}.md`)), expected: 'BadRequest|invalid path' },
    { name: 'over-long path header', body: write(hex('/' + 'a'.repeat(60000) + '.md')), expected: /^NotAllowed\|\/a{60000}\.md wasn't opened in Nivra$/ },
    { name: 'relative path header', body: write(hex('notes.md')), expected: 'BadRequest|path must be absolute' },
    { name: 'JSON body for write_file', body: json('write_file', { path: notes }), expected: 'BadRequest|expected file contents' },
    { name: 'JSON body for drafts_write', body: json('drafts_write', {}), expected: 'BadRequest|expected recovery data' },
    { name: 'known file not a document', body: write(hex(tool)), expected: `NotAllowed|Nivra only saves documents, not ${tool}` },
    { name: 'NUL in read_file path', body: json('read_file', { path: `${tool}${NUL}.md` }), expected: 'BadRequest|invalid path' },
    { name: 'NUL in stat_file path', body: json('stat_file', { path: `${notes}${NUL}` }), expected: 'BadRequest|invalid path' },
    { name: 'NUL in read_launch_file path', body: json('read_launch_file', { path: `${notes}${NUL}x` }), expected: 'BadRequest|invalid path' },
    { name: 'NUL in docPath', body: json('read_asset', { docPath: `${notes}${NUL}`, relative: 'logo.png' }), expected: 'BadRequest|invalid path' },
    { name: 'NUL in relative image', body: asset(`logo.png${NUL}`), expected: 'BadRequest|invalid path' },
    { name: 'NUL in relative link', body: link(`../tool.sh${NUL}.md`), expected: 'BadRequest|invalid path' },
    {
      name: 'NUL in save folder',
      body: json('pick_save', { title: 't', suggested: 'a.md', near: `${notes}${NUL}`, filters, purpose: 'save' }),
      expected: 'BadRequest|invalid path',
    },
    { name: 'NUL in reveal_path', body: json('reveal_path', { path: `${notes}${NUL}` }), expected: 'BadRequest|invalid path' },
    { name: 'NUL in open_exported', body: json('open_exported', { path: `${notes}${NUL}.html` }), expected: 'BadRequest|invalid path' },
    {
      name: 'opening a known file that is no web page',
      body: json('open_exported', { path: notes }),
      expected: `NotAllowed|Nivra only opens the web pages it exported, not ${notes}`,
    },
    {
      name: 'opening a web page never exported',
      body: json('open_exported', { path: join(outside, 'page.html') }),
      expected: `NotAllowed|${join(outside, 'page.html')} wasn't opened in Nivra`,
    },
    { name: 'relative open_exported path', body: json('open_exported', { path: 'page.html' }), expected: 'BadRequest|path must be absolute' },
    {
      name: 'print file name with a folder',
      body: json('window_print_file', { fileName: '../x.pdf', folder: null }),
      expected: 'BadRequest|fileName must be a file name without folders',
    },
    { name: 'relative print folder', body: json('window_print_file', { fileName: 'x.pdf', folder: 'docs' }), expected: 'BadRequest|folder must be absolute' },
    {
      name: 'print marks that are no list of marks',
      body: json('window_print_file', { fileName: 'x.pdf', folder: null, marks: [1] }),
      expected: 'BadRequest|marks must be a list of marks',
    },
    {
      name: 'invalid UTF-8 in JSON',
      body: `return __status('/__ipc/read_file', { method: 'POST', headers: { 'content-type': 'application/json' }, body: new Uint8Array([0x7b, 0x22, 0x70, 0x61, 0x74, 0x68, 0x22, 0x3a, 0x22, 0x2f, 0xff, 0x22, 0x7d]) });`,
      expected: /^500 invalid arguments for command read_file/,
    },
    {
      name: 'JSON that is not an object',
      body: `return __status('/__ipc/read_file', { method: 'POST', headers: { 'content-type': 'application/json' }, body: '["/etc/passwd"]' });`,
      expected: /^500 invalid arguments for command read_file/,
    },
    { name: 'unopened file', body: json('read_file', { path: join(outside, 'secret.md') }), expected: `NotAllowed|${join(outside, 'secret.md')} wasn't opened in Nivra` },
    {
      name: '.. out of an opened folder',
      body: json('read_file', { path: join(folder, 'sub/../../', outside.split('/').pop()!, 'secret.md') }),
      expected: /^NotAllowed\|/,
    },
    { name: '/dev/zero by path', body: json('read_file', { path: '/dev/zero' }), expected: "NotAllowed|/dev/zero wasn't opened in Nivra" },
    { name: 'image climbing to /etc', body: asset('../../../../../../etc/passwd'), expected: /^Unsupported\|.* is not an image$/ },
    { name: 'image link escaping the folder', body: asset('escape.png'), expected: `Unsupported|${join(folder, 'escape.png')} is not an image` },
    { name: 'document link escaping to /etc', body: link('passwd.md'), expected: `Unsupported|${join(folder, 'passwd.md')} is not a Markdown file` },
    { name: 'image FIFO', body: asset('pipe.png'), expected: blocked(join(folder, 'pipe.png')) },
    { name: 'document FIFO', body: link('pipe.md'), expected: blocked(join(folder, 'pipe.md')) },
    { name: 'image link to /dev/zero', body: asset('zero.png'), expected: blocked(join(folder, 'zero.png')) },
    { name: '/dev/zero as an image', body: asset('/dev/zero'), expected: blocked('/dev/zero') },
    { name: '/proc/self as an image', body: asset('/proc/self/root/etc/passwd.png'), expected: blocked('/proc/self/root/etc/passwd.png') },
    { name: '/proc/self as a link', body: link('/proc/self/cwd/notes.md'), expected: blocked('/proc/self/cwd/notes.md') },
    { name: '/sys as an image', body: asset('/sys/kernel/notes.png'), expected: blocked('/sys/kernel/notes.png') },
    { name: 'empty image', body: asset('  '), expected: 'NotFound|empty image path' },
    { name: 'empty link', body: link(''), expected: 'NotFound|empty link' },
    { name: 'automation zeros beyond the limit', body: `return __status('/__automation/zeros?size=99999999999999');`, expected: /^400 / },
    { name: 'automation zeros not a number', body: `return __status('/__automation/zeros?size=lots');`, expected: /^400 / },
  ];

  // Every argument of every command, given a number instead of its type.
  const commands: Record<string, Record<string, unknown>> = {
    stat_file: { path: notes },
    read_file: { path: notes },
    read_launch_file: { path: notes },
    read_asset: { docPath: notes, relative: 'logo.png' },
    resolve_linked: { docPath: notes, relative: 'notes.md' },
    pick_files: { title: 'Open', filters },
    pick_save: { title: 'Save', suggested: 'a.md', near: null, filters, purpose: 'save' },
    window_set_title: { title: 'x' },
    window_close_guard: { active: false },
    open_url: { url: 'https://example.com' },
    reveal_path: { path: notes },
    open_exported: { path: notes },
    window_print_file: { fileName: 'x.pdf', folder: '/tmp' },
  };
  for (const [command, args] of Object.entries(commands)) {
    for (const key of Object.keys(args)) {
      for (const [kind, value] of [
        ['number', 42],
        ['missing', undefined],
      ] as const) {
        const wrong = { ...args, [key]: value };
        if (value === undefined) delete wrong[key];
        if ((key === 'near' || key === 'folder') && kind === 'missing') continue; // absent is allowed
        cases.push({
          name: `${command} with ${key} ${kind}`,
          body: json(command, wrong),
          expected: new RegExp(`^invalid args \`${key}\` for command \`${command}\`: expected `),
        });
      }
    }
  }

  it.each(cases.map((c) => [c.name, c] as const))('%s', async (_name, c) => {
    const answer = await app.session.run<string>(c.body);
    if (typeof c.expected === 'string') expect(answer).toBe(c.expected);
    else expect(answer).toMatch(c.expected);
  });

  it('refuses drafts larger than the limit and keeps the stored ones', async () => {
    const answer = await app.session.run<string[]>(`
      const stored = await __call('drafts_write', new TextEncoder().encode('[]'));
      const tooLarge = await __call('drafts_write', new Uint8Array(209715201));
      const read = await window.__NIVRA_SHELL__.invoke('drafts_read');
      return [stored, tooLarge, read];
    `);
    expect(answer).toEqual(['ok', 'TooLarge|recovery data is too large', '[]']);
  });

  it('stays up, and nothing outside the policy changed on the disk', async () => {
    const uptime = await app.session.run<number>(`return window.__NIVRA_SHELL__.invoke('process_uptime_ms');`);
    expect(uptime).toBeGreaterThan(0);
    expect({ ...snapshot(folder), ...snapshot(outside) }).toEqual(before);
  });
});
