// @vitest-environment jsdom
import { execFile, execFileSync } from 'node:child_process';
import { linkSync, mkdirSync, readFileSync, symlinkSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { promisify } from 'node:util';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { binary, eventually, fixtureFolder, freshFolders, launchApp, launchBrowser, PATIENCE_MS, runProgram, type RunningApp } from './app';
import { clickButton, toastTexts, waitFor } from './page';
import { startRecordingServer, type RecordingServer } from './recording-server';

// A 40 × 20 red picture, so a shown image can be told from a missing one.
const redPicture = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAACgAAAAUCAIAAABwJOjsAAAAJElEQVR4nGM4ISc3IIhh1OJRi0ctHrV41OJRi0ctHrV45FgMAFLhLK5mrmiuAAAAAElFTkSuQmCC', 'base64');

const sample = [
  '# Field report',
  '',
  '- [x] packed',
  '- [ ] left',
  '',
  '```js',
  'const answer = 42;',
  '```',
  '',
  '```mermaid',
  'graph TD',
  '  A[Start] --> B[Finish]',
  '```',
  '',
  // Laid out to the width it is drawn in, which the window and the command line must share.
  // Without today's line, which moves with the clock between the two exports.
  '```mermaid',
  'gantt',
  '  dateFormat YYYY-MM-DD',
  '  todayMarker off',
  '  section Trip',
  '  Pack :a1, 2024-05-01, 2d',
  '  Travel :after a1, 3d',
  '```',
  '',
  'Energy: $E = mc^2$',
  '',
  '![red](pics/red.png)',
  '',
  'See [the site](https://example.com/).',
].join('\n');

// Diagrams and math load large code on first use; a busy machine needs a while.
const exportFromCommandLine = (args: string[], cwd: string) => runProgram(args, { cwd, limitMs: 240000 });

/**
 * Fresh folders for a run on a machine whose fonts differ from this one's: there, a family
 * of the application's own font stack is another font than the default sans-serif one, so
 * whatever lays a diagram out in the page's styles measures other text than elsewhere.
 */
function foldersWithOtherFonts(): NodeJS.ProcessEnv {
  const folders = freshFolders();
  mkdirSync(join(folders.XDG_CONFIG_HOME!, 'fontconfig'));
  writeFileSync(
    join(folders.XDG_CONFIG_HOME!, 'fontconfig/fonts.conf'),
    '<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">\n<fontconfig>\n' +
      '  <alias binding="same"><family>Arial</family><prefer><family>DejaVu Serif</family></prefer></alias>\n</fontconfig>\n',
  );
  return folders;
}

describe('the title of what the command line makes', () => {
  const folder = fixtureFolder({ 'features.md': '---\ntitle: Feature tour\nauthor: Ana\n---\n\n# Features\n\nWords.\n' });

  it('is the front matter’s title, not the file name, for the exported page', async () => {
    const { code, stderr } = await exportFromCommandLine(['--export-html', 'features.html', 'features.md'], folder);
    expect(stderr).toBe('');
    expect(code).toBe(0);
    expect(readFileSync(join(folder, 'features.html'), 'utf8')).toContain('<title>Feature tour</title>');
  }, 240000);

  it('is the front matter’s title for the printed PDF', async () => {
    const { code, stderr } = await exportFromCommandLine(['--print-pdf', 'features.pdf', 'features.md'], folder);
    expect(stderr).toBe('');
    expect(code).toBe(0);
    expect(execFileSync('pdfinfo', ['features.pdf'], { cwd: folder, encoding: 'utf8' })).toMatch(/^Title:\s+Feature tour$/m);
  }, 240000);
});

describe('exporting a document', () => {
  let app: RunningApp;
  let folder: string;
  let exported: string;
  let toastButtons: string[];

  beforeAll(async () => {
    folder = fixtureFolder({ 'sample.md': sample, 'notes.json': '{}' });
    mkdirSync(join(folder, 'pics'));
    writeFileSync(join(folder, 'pics/red.png'), redPicture);
    const answers = join(folder, 'answers.json');
    symlinkSync('sample.md', join(folder, 'open-document-link.html'));
    writeFileSync(answers, JSON.stringify([join(folder, 'menu-export'), join(folder, 'open-document-link.html')]));
    app = await launchApp({ files: [join(folder, 'sample.md')], args: ['--dialog-answers', answers], folders: foldersWithOtherFonts() });
    await app.session.run(`${waitFor(`document.querySelector('.markdown-body .mermaid-diagram svg')`, PATIENCE_MS)};`);
    toastButtons = await app.session.run<string[]>(`
      ${clickButton('.topbar', 'More actions')}
      ${waitFor(`[...document.querySelectorAll('[role=menuitem]')].find((item) => item.textContent.includes('Export as HTML'))`)}.click();
      const toast = ${waitFor(`[...document.querySelectorAll('.toast')].find((toast) => toast.textContent.includes('Exported “sample.html”.'))`, PATIENCE_MS)};
      return [...toast.querySelectorAll('button')].map((button) => button.textContent.trim() || button.getAttribute('aria-label'));
    `);
    exported = readFileSync(join(folder, 'menu-export.html'), 'utf8');
  }, 240000);

  afterAll(async () => {
    await app?.close();
  });

  it('offers to open the page in the browser and to show it in the file manager', () => {
    expect(toastButtons).toEqual(['Open', 'Show in file manager', 'Dismiss']);
  });

  it('writes one light page with coloured code, a drawn diagram, typeset math and frozen task boxes', () => {
    const page = new DOMParser().parseFromString(exported, 'text/html');
    expect(page.documentElement.dataset.theme).toBe('light');
    expect(page.title).toBe('Field report');
    expect(page.querySelector('meta[http-equiv="Content-Security-Policy"]')?.getAttribute('content')).toContain("script-src 'none'");
    const main = page.querySelector('main.markdown-body')!;
    expect(main.querySelector('code.hljs .hljs-keyword')?.textContent).toBe('const');
    expect(main.querySelector('.mermaid-diagram svg')).not.toBeNull();
    expect(main.querySelector('.katex')).not.toBeNull();
    expect([...main.querySelectorAll('input.task-checkbox')].map((box) => [box.hasAttribute('checked'), box.hasAttribute('disabled')])).toEqual([
      [true, true],
      [false, true],
    ]);
    expect(main.querySelector('img')?.getAttribute('src')).toBe('pics/red.png');
    expect(main.querySelector('[data-line], [data-hl], .code-copy')).toBeNull();
  });

  it('gives the same page from the command line, without a window', async () => {
    const env = { ...process.env, ...foldersWithOtherFonts() };
    const { code, stderr } = await runProgram(['--export-html', 'cli.html', 'sample.md'], { cwd: folder, env, limitMs: 240000 });
    expect(stderr).toBe('');
    expect(code).toBe(0);
    expect(readFileSync(join(folder, 'cli.html'), 'utf8')).toBe(exported);
  }, 240000);

  it('refuses, in the window, an export over the open document through a link to it', async () => {
    await app.session.run(`
      ${clickButton('.topbar', 'More actions')}
      ${waitFor(`[...document.querySelectorAll('[role=menuitem]')].find((item) => item.textContent.includes('Export as HTML'))`)}.click();
      ${waitFor(`${toastTexts}.some((text) => text.includes('the export would replace it'))`, PATIENCE_MS)};
    `);
    expect(readFileSync(join(folder, 'sample.md'), 'utf8')).toBe(sample);
  }, 240000);

  it('runs no script in the exported page, which looks like the reader', async () => {
    const planted = exported.replace(
      '</main>',
      `<script>document.title = 'script ran';</script><img src="pics/missing.png" onerror="document.title = 'handler ran'"></main>`,
    );
    writeFileSync(join(folder, 'planted.html'), planted);
    const browser = await launchBrowser();
    const { session } = browser;
    try {
      await session.navigate(pathToFileURL(join(folder, 'planted.html')).href);
      const shown = await eventually(() =>
        session.execute<boolean>(`return document.readyState === 'complete' && document.querySelector('img[alt=red]').naturalWidth === 40;`),
      );
      expect(shown).toBe(true);
      expect(await session.title()).toBe('Field report');
      writeFileSync(join(folder, 'exported-page.png'), await session.screenshot());
      const paper = await session.execute<string>(`return getComputedStyle(document.body).backgroundColor;`);
      expect(paper).toBe('rgb(255, 255, 255)');
    } finally {
      await browser.close();
    }
  }, 240000);

  it('typesets its math offline, with the fonts written into the page, in the box the window gives it', async () => {
    const page = new DOMParser().parseFromString(exported, 'text/html');
    expect(page.querySelector('link')).toBeNull();
    const styles = [...page.head.querySelectorAll('style')].map((style) => style.textContent).join('\n');
    expect(styles).toMatch(/@font-face\{[^}]*font-family:KaTeX_Main;[^}]*src:url\(data:font\/woff2;base64,[^)]+\) format\("woff2"\)\}/);
    // Nothing else is addressed: the page's policy would refuse it, and this machine has no network.
    expect(styles).not.toMatch(/url\((?!data:)/);
    const measure = `
      const box = document.querySelector('.markdown-body .katex').getBoundingClientRect();
      return [box.width, box.height];`;
    const inWindow = await app.session.run<[number, number]>(measure);
    writeFileSync(join(folder, 'offline.html'), exported);
    const browser = await launchBrowser();
    try {
      await browser.session.navigate(pathToFileURL(join(folder, 'offline.html')).href);
      const typeset = await eventually(() =>
        browser.session.execute<boolean>(
          `return document.readyState === 'complete' && document.fonts.status === 'loaded' &&
            [...document.fonts].some((face) => face.family === 'KaTeX_Main' && face.status === 'loaded');`,
        ),
      );
      expect(typeset).toBe(true);
      const offline = await browser.session.execute<[number, number]>(measure);
      expect(Math.abs(offline[0] - inWindow[0])).toBeLessThan(1.5);
      expect(Math.abs(offline[1] - inWindow[1])).toBeLessThan(1.5);
      expect(await browser.session.execute<boolean>('return document.documentElement.scrollWidth <= window.innerWidth;')).toBe(true);
    } finally {
      await browser.close();
    }
  }, 240000);

  it('prints a PDF from the command line whose first page shows the title', async () => {
    const { code, stderr } = await exportFromCommandLine(['--print-pdf', 'sample.pdf', 'sample.md'], folder);
    expect(stderr).toBe('');
    expect(code).toBe(0);
    expect(readFileSync(join(folder, 'sample.pdf')).subarray(0, 5).toString()).toBe('%PDF-');
    execFileSync('pdftoppm', ['-f', '1', '-l', '1', '-r', '60', '-png', 'sample.pdf', 'first-page'], { cwd: folder });
    expect(execFileSync('pdftotext', ['-f', '1', '-l', '1', 'sample.pdf', '-'], { cwd: folder, encoding: 'utf8' })).toContain('Field report');
    expect(execFileSync('pdftotext', ['-f', '1', '-l', '1', 'sample.pdf', '-'], { cwd: folder, encoding: 'utf8' })).toContain('(https://example.com/)');
  }, 240000);

  it.each([
    [['--export-html', 'x.html', 'missing.md'], 'nivra: cannot export: missing.md: '],
    [['--export-html', 'x.html', 'notes.json'], 'nivra: cannot export: notes.json is not a Markdown file'],
    [['--print-pdf', 'no-such-folder/x.pdf', 'sample.md'], 'nivra: could not write the export: '],
    [['--export-html', 'x.html'], 'nivra: --export-html needs an output file and a Markdown file'],
  ])(
    '%j fails with a message and writes nothing',
    async (args, message) => {
      const { code, stderr } = await exportFromCommandLine(args, folder);
      expect(code).not.toBe(0);
      expect(stderr).toContain(message);
      expect(() => readFileSync(join(folder, 'x.html'))).toThrow();
    },
    240000,
  );

  it.each([
    ['--export-html', 'sample.md'],
    ['--print-pdf', './sample.md'],
    ['--export-html', 'sample-link.html'],
    ['--print-pdf', 'sample-hard-link.pdf'],
  ])(
    '%s %s sample.md refuses to write over the document',
    async (format, output) => {
      if (output === 'sample-link.html') symlinkSync('sample.md', join(folder, output));
      if (output === 'sample-hard-link.pdf') linkSync(join(folder, 'sample.md'), join(folder, output));
      const { code, stderr } = await exportFromCommandLine([format, output, 'sample.md'], folder);
      expect(code).toBe(1);
      expect(stderr).toContain('nivra: cannot export: ');
      expect(stderr).toContain('is the document itself');
      expect(readFileSync(join(folder, 'sample.md'), 'utf8')).toBe(sample);
    },
    240000,
  );

  it('prints under a translated desktop, whose file printer has another name', async () => {
    expect(execFileSync('locale', ['-a'], { encoding: 'utf8' })).toMatch(/^de_DE\.utf8$/m);
    const env = { ...process.env, ...freshFolders(), LANG: 'de_DE.UTF-8', LANGUAGE: 'de_DE:de', LC_ALL: 'de_DE.UTF-8' };
    const { code, stderr } = await runProgram(['--print-pdf', 'german.pdf', 'sample.md'], { cwd: folder, env, limitMs: 240000 });
    expect(stderr).toBe('');
    expect(code).toBe(0);
    expect(readFileSync(join(folder, 'german.pdf')).subarray(0, 5).toString()).toBe('%PDF-');
  }, 240000);

  it('says that the web engine needs a display when there is none', async () => {
    const env = { ...process.env, ...freshFolders() };
    delete env.DISPLAY;
    delete env.WAYLAND_DISPLAY;
    const { code, stderr } = await runProgram(['--export-html', 'x.html', 'sample.md'], { cwd: folder, env });
    expect(code).toBe(1);
    expect(stderr).toContain('nivra: cannot export without a display');
    expect(() => readFileSync(join(folder, 'x.html'))).toThrow();
  });
});

describe('exporting a document with media from the internet, from the command line', () => {
  let server: RecordingServer;
  let address: string;
  let folder: string;

  beforeAll(async () => {
    server = await startRecordingServer(redPicture);
    address = server.address;
    const text = `# Far away\n\n![far](${address}/far.png)\n\n<video src="${address}/clip.mp4" poster="${address}/poster.png"></video>\n`;
    folder = fixtureFolder({ 'remote.md': text });
  });

  afterAll(async () => {
    await server?.close();
  });

  const requestsMade = () => server.requestsMade();

  it('keeps the addresses of remote media in the page without loading them', async () => {
    const { code, stderr } = await exportFromCommandLine(['--export-html', 'remote.html', 'remote.md'], folder);
    expect(stderr).toBe('');
    expect(code).toBe(0);
    expect(await requestsMade()).toEqual([]);
    const main = new DOMParser().parseFromString(readFileSync(join(folder, 'remote.html'), 'utf8'), 'text/html').querySelector('main')!;
    expect([...main.querySelectorAll('[src], [poster]')].map((element) => element.getAttribute('src'))).toEqual([`${address}/far.png`, `${address}/clip.mp4`]);
  }, 240000);

  it('prints a PDF without loading them, as the default settings keep them hidden: their addresses are printed after links', async () => {
    const { code, stderr } = await exportFromCommandLine(['--print-pdf', 'remote.pdf', 'remote.md'], folder);
    expect(stderr).toBe('');
    expect(code).toBe(0);
    expect(await requestsMade()).toEqual([]);
    expect(execFileSync('pdftotext', ['remote.pdf', '-'], { cwd: folder, encoding: 'utf8' })).toContain(`far (${address}/far.png)`);
  }, 240000);
});

describe('exporting from the command line where no accessibility bus runs', () => {
  let folder: string;

  beforeAll(() => {
    folder = fixtureFolder({ 'sample.md': sample });
    mkdirSync(join(folder, 'pics'));
    mkdirSync(join(folder, 'no-services'));
    writeFileSync(join(folder, 'pics/red.png'), redPicture);
    // A session bus that starts no services, as on a server without the accessibility packages.
    writeFileSync(
      join(folder, 'bus.conf'),
      [
        '<busconfig>',
        '  <type>session</type>',
        '  <listen>unix:tmpdir=/tmp</listen>',
        '  <auth>EXTERNAL</auth>',
        `  <servicedir>${join(folder, 'no-services')}</servicedir>`,
        '  <policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/></policy>',
        '</busconfig>',
      ].join('\n'),
    );
  });

  // On a display of its own, where no accessibility bus has announced itself, and with the
  // program's standard error (its web engine's included) kept apart from the display's and
  // the bus's own words. Rejects when the program fails.
  async function runWithoutAccessibility(args: string[]): Promise<string> {
    const stderr = join(folder, 'stderr.txt');
    const env = { ...process.env, ...freshFolders() };
    delete env.AT_SPI_BUS_ADDRESS;
    const redirected = 'out="$1"; shift; exec "$@" 2>"$out"';
    const session = ['dbus-run-session', '--config-file', join(folder, 'bus.conf'), '--'];
    await promisify(execFile)('xvfb-run', ['-a', '-s', '-screen 0 1280x1024x24', ...session, 'sh', '-c', redirected, 'sh', stderr, binary, ...args], {
      cwd: folder,
      env,
      timeout: 240000,
    });
    return readFileSync(stderr, 'utf8');
  }

  it.each([
    ['--export-html', 'quiet.html'],
    ['--print-pdf', 'quiet.pdf'],
  ])(
    '%s leaves standard error empty: neither GTK nor the web engine speaks there',
    async (format, output) => {
      expect(await runWithoutAccessibility([format, output, 'sample.md'])).toBe('');
      expect(readFileSync(join(folder, output)).length).toBeGreaterThan(0);
    },
    240000,
  );
});
