import { type ChildProcess, execFileSync, spawn } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { binary, eventually, fixtureFolder, freshFolders, launchApp, PATIENCE_MS, runProgram, type RunningApp } from './app';
import { press, waitFor } from './page';
import { Keys } from './webdriver';

// Long enough that a render waits for a longer pause in typing and takes a while, and that
// the reader places only the screens around the view until it prints.
const paragraphs = Array.from({ length: 3000 }, (_, index) => `Paragraph ${index + 1} of the long document, with words enough to make it longer.`).join('\n\n');
const lastParagraph = 'Paragraph 3000 of the long document, with words enough to make it longer.';

// The print dialog stands in for a recorder of what the reader shows when it would open.
const recordPrinting = `
  window.__printed = null;
  window.print = () => (window.__printed = document.querySelector('.markdown-body').textContent);
`;

describe('printing', () => {
  let app: RunningApp;
  let folder: string;

  beforeAll(async () => {
    folder = fixtureFolder({ 'notes.md': `# Notes\n\n${paragraphs}\n\nFirst words.\n`, 'long.md': `# Long\n\n${paragraphs}\n` });
    app = await launchApp({ files: [join(folder, 'notes.md'), join(folder, 'long.md')] });
    await app.session.run(waitFor(`document.querySelector('.markdown-body h1')?.textContent === 'Notes'`));
  });
  afterAll(async () => {
    await app?.close();
  });

  it('shows the words typed right before Ctrl+P', async () => {
    await app.session.chord(Keys.control, Keys.shift, 'e');
    await app.session.run(`${waitFor(`document.querySelector('.editor-pane .cm-content')`)}.focus(); ${recordPrinting}`);
    const tap = (value: string) => [
      { type: 'keyDown', value },
      { type: 'keyUp', value },
    ];
    const withControl = (value: string) => [{ type: 'keyDown', value: Keys.control }, ...tap(value), { type: 'keyUp', value: Keys.control }];
    // One sequence of keys, so Ctrl+P follows the typing as closely as a person's would.
    await app.session.actions([{ type: 'key', id: 'keyboard', actions: [...withControl(Keys.end), ...[...'Last words.'].flatMap(tap), ...withControl('p')] }]);
    const printed = await app.session.run<string>(`return ${waitFor('window.__printed')};`);
    expect(printed).toContain('Last words.');
  });

  it('shows the tab switched to right before printing', async () => {
    const printed = await app.session.run<string>(`
      ${recordPrinting}
      [...document.querySelectorAll('[role=tab]')].find((tab) => tab.textContent.includes('long.md')).click();
      ${press('p', { ctrl: true })}
      return ${waitFor('window.__printed')};
    `);
    expect(printed.trimEnd().endsWith(lastParagraph)).toBe(true);
  });

  it('prints a long document to its last paragraph from the command line', async () => {
    const { code, stderr } = await runProgram(['--print-pdf', 'long.pdf', 'long.md'], { cwd: folder, limitMs: 240000 });
    expect(stderr).toBe('');
    expect(code).toBe(0);
    const lines = execFileSync('pdftotext', ['-layout', 'long.pdf', '-'], { cwd: folder, encoding: 'utf8' })
      .split('\n')
      .map((line) => line.trim())
      .filter((line) => line !== '');
    expect(lines.slice(-3).join(' ')).toContain(lastParagraph.slice(-30));
  }, 240000);
});

function xdotool(...args: string[]): string {
  return execFileSync('xdotool', args, { encoding: 'utf8', timeout: PATIENCE_MS }).trim();
}

// Under WebDriver the engine shows no print dialog: this program runs on its own, driven
// through the X server like a person would, with a window manager to stack its dialog.
describe('printing from the window to a PDF', () => {
  const folder = fixtureFolder({ 'features.md': '---\ntitle: Feature tour\n---\n\n# Features\n\nWords of the tour.\n' });
  const pdf = join(folder, 'features.pdf');
  let windowManager: ChildProcess;
  let program: ChildProcess;

  beforeAll(() => {
    windowManager = spawn('openbox', [], { stdio: 'ignore' });
    program = spawn(binary, [join(folder, 'features.md')], { cwd: folder, env: { ...process.env, ...freshFolders() }, stdio: 'ignore' });
  });
  afterAll(() => {
    program?.kill();
    windowManager?.kill();
  });

  /** The program's visible window whose whole title is `title`, or null while there is none. */
  function windowTitled(title: string): string | null {
    try {
      return xdotool('search', '--all', '--onlyvisible', '--pid', String(program.pid), '--name', `^${title}$`).split('\n')[0];
    } catch {
      return null;
    }
  }

  function pdfInfo(): string | null {
    try {
      return execFileSync('pdfinfo', [pdf], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
    } catch {
      // Not there yet, or still being written.
      return null;
    }
  }

  it('proposes the document’s own name beside it, titles the PDF as the document calls itself and outlines its headings', async () => {
    // Keys reach the page only once it listens: Ctrl+P goes again until the dialog is up.
    const dialogUp = await eventually(() => {
      if (windowTitled('Print')) return true;
      const main = windowTitled('features.md – Nivra');
      if (main) {
        xdotool('windowactivate', '--sync', main);
        xdotool('key', 'ctrl+p');
      }
      return false;
    });
    expect(dialogUp).toBe(true);
    // The printer to a file is the only printer here: choosing it and printing writes the file
    // the dialog proposes. The dialog lists its printers in its own time, so the keys go again
    // until it has closed.
    const printed = await eventually(() => {
      const dialog = windowTitled('Print');
      if (dialog) {
        xdotool('windowactivate', '--sync', dialog);
        xdotool('key', 'Down', 'Return');
        return false;
      }
      return /^Pages:\s+1$/m.test(pdfInfo() ?? '');
    });
    expect(printed).toBe(true);
    // The program finishes the file once the dialog's printer has written it.
    const outlined = await eventually(() => {
      try {
        const json = JSON.parse(execFileSync('qpdf', ['--json=2', '--json-key=outlines', pdf], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] }));
        return JSON.stringify(json.outlines.map((item: { title: string }) => item.title)) === '["Features"]';
      } catch {
        return false;
      }
    });
    expect(outlined).toBe(true);
    expect(pdfInfo()).toMatch(/^Title:\s+Feature tour$/m);
    expect(readdirSync(folder).filter((name) => name.endsWith('.pdf'))).toEqual(['features.pdf']);
  }, 240000);
});

// A 40 × 20 red picture and a 60 × 40 blue drawing, so a shown one can be told from a blank box.
const redPicture = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAACgAAAAUCAIAAABwJOjsAAAAJElEQVR4nGM4ISc3IIhh1OJRi0ctHrV41OJRi0ctHrV45FgMAFLhLK5mrmiuAAAAAElFTkSuQmCC', 'base64');
const blueDrawing = '<svg xmlns="http://www.w3.org/2000/svg" width="60" height="40"><rect width="60" height="40" fill="#0000ff"/></svg>';

interface Word {
  text: string;
  height: number;
  /** The bottom of the box, which follows the baseline: smaller is higher on the page. */
  bottom: number;
}

function wordsOf(pdf: string, cwd: string): Word[] {
  const boxes = execFileSync('pdftotext', ['-bbox', pdf, '-'], { cwd, encoding: 'utf8' });
  return [...boxes.matchAll(/<word xMin="[\d.]+" yMin="([\d.]+)" xMax="[\d.]+" yMax="([\d.]+)">([^<]*)<\/word>/g)].map(([, top, bottom, text]) => ({
    text,
    height: Number(bottom) - Number(top),
    bottom: Number(bottom),
  }));
}

/** The pixels of every page, as [red, green, blue] triples. */
function pagePixels(pdf: string, cwd: string): number[][] {
  execFileSync('pdftoppm', ['-r', '30', pdf, 'page'], { cwd });
  return readdirSync(cwd)
    .filter((name) => /^page-\d+\.ppm$/.test(name))
    .flatMap((name) => {
      const image = readFileSync(join(cwd, name));
      // "P6", width, height and the largest value, each followed by one white-space byte.
      let offset = 0;
      for (let fields = 0; fields < 4; fields += 1) {
        while (/\s/.test(String.fromCharCode(image[offset]))) offset += 1;
        while (!/\s/.test(String.fromCharCode(image[offset]))) offset += 1;
      }
      const data = image.subarray(offset + 1);
      return Array.from({ length: data.length / 3 }, (_, index) => [...data.subarray(index * 3, index * 3 + 3)]);
    });
}

describe('printing math and pictures from the command line', () => {
  let folder: string;
  let words: Word[];

  beforeAll(async () => {
    // The pictures come long after the first screen of the page the program prints from.
    const filler = Array.from({ length: 80 }, (_, index) => `Filler paragraph ${index + 1}.`).join('\n\n');
    const text = [
      '# Formulas',
      '',
      'Euler wrote $e^{i\\pi} + 1 = 0$, and the square is $\\alpha^2$.',
      '',
      '$$',
      '\\int_0^1 x^2 \\, dx = \\frac{1}{3}',
      '$$',
      '',
      filler,
      '',
      '![red picture](img.png)',
      '',
      '![blue drawing](folder.svg)',
      '',
      '![gone picture](missing.png)',
      '',
    ].join('\n');
    folder = fixtureFolder({ 'math.md': text, 'img.png': redPicture, 'folder.svg': blueDrawing });
    const { code, stderr } = await runProgram(['--print-pdf', 'math.pdf', 'math.md'], { cwd: folder, limitMs: 240000 });
    expect(stderr).toBe('');
    expect(code).toBe(0);
    words = wordsOf('math.pdf', folder);
  }, 240000);

  it.each([
    ['e', 'iπ'],
    ['α', '2'],
  ])('sets the exponent of %s higher than its base', (base, exponent) => {
    const at = words.findIndex((word, index) => word.text === base && words[index + 1]?.text === exponent);
    expect(at).toBeGreaterThanOrEqual(0);
    expect(words[at + 1].bottom).toBeLessThan(words[at].bottom - 2);
  });

  it('draws the integral sign of a formula on its own line larger than the text', () => {
    const integral = words.find((word) => word.text === '∫');
    const text = words.find((word) => word.text === 'Filler')!;
    expect(integral?.height).toBeGreaterThan(text.height * 1.5);
  });

  it('shows the pictures beside the document, and the placeholder of a missing one', () => {
    const images = execFileSync('pdfimages', ['-list', 'math.pdf'], { cwd: folder, encoding: 'utf8' });
    expect(images).toMatch(/^\s*\d+\s+\d+\s+image\s+40\s+20\s/m);
    const blue = pagePixels('math.pdf', folder).filter(([red, green, blueness]) => blueness > 200 && red < 60 && green < 60);
    expect(blue.length).toBeGreaterThan(50);
    expect(execFileSync('pdftotext', ['math.pdf', '-'], { cwd: folder, encoding: 'utf8' })).toContain('Image: gone picture');
  });
});
