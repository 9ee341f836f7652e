import { execFileSync } from 'node:child_process';
import { readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { beforeAll, describe, expect, it } from 'vitest';
import { fixtureFolder, runProgram } from './app';

// A 40 × 20 red picture.
const redPicture = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAACgAAAAUCAIAAABwJOjsAAAAJElEQVR4nGM4ISc3IIhh1OJRi0ctHrV41OJRi0ctHrV45FgMAFLhLK5mrmiuAAAAAElFTkSuQmCC', 'base64');

const longParagraph = Array.from({ length: 14 }, () => 'This long paragraph goes on so that it runs over many lines of the page.').join(' ');
// Short paragraphs of two to four lines, each with its first and last words its own, so a
// split shows as the two ends on different pages. No "fi" or "fl": the text holds ligatures.
const shortParagraphs = Array.from({ length: 40 }, (_, index) => {
  const words = Array.from({ length: 5 + (index % 3) * 3 }, () => 'more words of a short paragraph').join(' ');
  return `Start${index} ${words} end${index}.`;
});

// Tables of six rows between the short paragraphs, so some come near a page's foot.
const table = (index: number) => ['| Row | Value |', '|---|---|', ...Array.from({ length: 6 }, (_, row) => `| Table${index} row${row} | ${row} |`), ''];
const withTables = (paragraphs: string[], from: number) =>
  paragraphs.flatMap((paragraph, index) => [paragraph, '', ...((from + index) % 5 === 4 ? table(from + index) : [])]);
const tableCount = shortParagraphs.filter((_, index) => index % 5 === 4).length;

const headings: [number, string][] = [
  [1, 'Print tour'],
  [2, 'First part'],
  [3, 'Details'],
  [2, 'Second part'],
  [3, 'More details'],
  [2, 'Third part'],
];

const text = [
  '---',
  'title: Print tour',
  'author: Ana',
  '---',
  '',
  '# Print tour',
  '',
  'Intro with a footnote[^one], a link to [the second part](#second-part) and [a site](https://example.com/).',
  '',
  '## First part',
  '',
  longParagraph,
  '',
  '### Details',
  '',
  'Euler wrote $e^{i\\pi} + 1 = 0$.',
  '',
  '$$',
  '\\int_0^1 x^2 \\, dx = \\frac{1}{3}',
  '$$',
  '',
  '| Name | Value |',
  '|---|---|',
  '| alpha | 1 |',
  '| beta | 2 |',
  '',
  '![red picture](img.png)',
  '',
  '```js',
  'const answer = 42;',
  '```',
  '',
  ...withTables(shortParagraphs.slice(0, 14), 0),
  '## Second part',
  '',
  ...withTables(shortParagraphs.slice(14, 28), 14),
  '### More details',
  '',
  'Another note[^two].',
  '',
  ...withTables(shortParagraphs.slice(28), 28),
  '## Third part',
  '',
  longParagraph,
  '',
  '[^one]: The opening note.',
  '[^two]: The second note.',
  '',
].join('\n');

type PdfObject = Record<string, unknown>;

/** The PDF's objects, as qpdf reads them, by their "N 0 R" names. */
function objectsOf(pdf: string, cwd: string): Map<string, unknown> {
  const json = JSON.parse(execFileSync('qpdf', ['--json=2', '--json-key=qpdf', pdf], { cwd, encoding: 'utf8', maxBuffer: 1 << 28 }));
  const objects = new Map<string, unknown>();
  for (const [key, entry] of Object.entries(json.qpdf[1] as Record<string, { value?: unknown; stream?: { dict: unknown } }>)) {
    if (key.startsWith('obj:')) objects.set(key.slice(4), entry.value ?? entry.stream?.dict);
  }
  return objects;
}

function pageTexts(pdf: string, cwd: string, pages: number): string[] {
  return Array.from({ length: pages }, (_, index) => execFileSync('pdftotext', ['-f', String(index + 1), '-l', String(index + 1), pdf, '-'], { cwd, encoding: 'utf8' }));
}

describe('a PDF printed from the command line', () => {
  let folder: string;
  let pages: string[];
  let objects: Map<string, unknown>;
  let pageRefs: string[];

  const pageOf = (ref: string) => pageRefs.indexOf(ref) + 1;
  const resolved = (value: unknown) => (typeof value === 'string' && objects.has(value) ? objects.get(value) : value);

  beforeAll(async () => {
    folder = fixtureFolder({ 'tour.md': text, 'img.png': redPicture });
    const { code, stderr } = await runProgram(['--print-pdf', 'tour.pdf', 'tour.md'], { cwd: folder, limitMs: 240000 });
    expect(stderr).toBe('');
    expect(code).toBe(0);
    const count = Number(/^Pages:\s+(\d+)$/m.exec(execFileSync('pdfinfo', ['tour.pdf'], { cwd: folder, encoding: 'utf8' }))![1]);
    pages = pageTexts('tour.pdf', folder, count);
    objects = objectsOf('tour.pdf', folder);
    const outline = JSON.parse(execFileSync('qpdf', ['--json=2', '--json-key=pages', 'tour.pdf'], { cwd: folder, encoding: 'utf8' }));
    pageRefs = (outline.pages as { object: string }[]).map((page) => page.object);
  }, 240000);

  it('has a few pages and stays small, with each font program embedded once', () => {
    expect(pages.length).toBeGreaterThanOrEqual(3);
    expect(statSync(join(folder, 'tour.pdf')).size).toBeLessThan(300 * 1024);
    const programs = new Map<string, Set<string>>();
    for (const value of objects.values()) {
      const descriptor = value as PdfObject;
      if (descriptor?.['/Type'] !== '/FontDescriptor' || !descriptor['/FontFile2']) continue;
      const name = String(descriptor['/FontName']).replace(/^\/[A-Z]{6}\+/, '');
      programs.set(name, (programs.get(name) ?? new Set()).add(String(descriptor['/FontFile2'])));
    }
    expect(programs.size).toBeGreaterThan(0);
    expect([...programs].filter(([, files]) => files.size > 1)).toEqual([]);
  });

  it('opens with an outline of every heading at its level, on the page the heading is on', () => {
    const json = JSON.parse(execFileSync('qpdf', ['--json=2', '--json-key=outlines', 'tour.pdf'], { cwd: folder, encoding: 'utf8' }));
    interface Item {
      title: string;
      destpageposfrom1: number;
      kids: Item[];
    }
    const flat: [number, string, number][] = [];
    const walk = (items: Item[], level: number) =>
      items.forEach((item) => {
        flat.push([level, item.title, item.destpageposfrom1]);
        walk(item.kids, level + 1);
      });
    walk(json.outlines, 1);
    const onOwnLine = (title: string) => pages.findIndex((page) => page.split('\n').includes(title)) + 1;
    expect(flat).toEqual(headings.map(([level, title]) => [level, title, onOwnLine(title)]));
    expect(flat.every(([, , page]) => page > 0)).toBe(true);
    const catalog = [...objects.values()].find((value) => (value as PdfObject)?.['/Type'] === '/Catalog') as PdfObject;
    expect(catalog['/PageMode']).toBe('/UseOutlines');
  });

  it('numbers every page at its foot', () => {
    pages.forEach((page, index) => expect(page).toContain(`${index + 1} / ${pages.length}`));
  });

  it('links a footnote to the page of its note, the note back, a section to its page and a site to its address', () => {
    const catalog = [...objects.values()].find((value) => (value as PdfObject)?.['/Type'] === '/Catalog') as PdfObject;
    const tree = resolved((resolved(catalog['/Names']) as PdfObject)['/Dests']) as PdfObject;
    const names = tree['/Names'] as unknown[];
    const destinations = new Map<string, number>();
    for (let i = 0; i < names.length; i += 2) {
      destinations.set(String(names[i]).replace(/^u:/, ''), pageOf((resolved(names[i + 1]) as string[])[0]));
    }
    const links: [number, string][] = [];
    pageRefs.forEach((ref, index) => {
      const annotations = resolved((resolved(ref) as PdfObject)['/Annots']) as string[] | undefined;
      for (const annotation of annotations ?? []) {
        const link = resolved(annotation) as PdfObject;
        const action = resolved(link['/A']) as PdfObject | undefined;
        links.push([index + 1, String(link['/Dest'] ?? action?.['/URI']).replace(/^u:/, '')]);
      }
    });
    const noteOne = pages.findIndex((page) => page.includes('The opening note.')) + 1;
    const second = pages.findIndex((page) => page.split('\n').includes('Second part')) + 1;
    expect(destinations.get('fn1')).toBe(noteOne);
    expect(destinations.get('h-second-part')).toBe(second);
    expect(links).toEqual(
      expect.arrayContaining([
        [1, 'fn1'],
        [1, 'h-second-part'],
        [1, 'https://example.com/'],
        [noteOne, 'fnref1'],
        [noteOne, 'fnref2'],
      ]),
    );
    expect(destinations.get('fnref1')).toBe(1);
  });

  it('keeps its text as text, leaves the closed front matter out and cuts no short paragraph', () => {
    const all = pages.join('\n');
    for (const words of ['Euler wrote', 'alpha', 'const answer = 42;', 'runs over many lines of the page.', 'The second note.']) {
      expect(all).toContain(words);
    }
    expect(all).not.toContain('Document properties');
    const cut = shortParagraphs
      .map((_, index) => index)
      .filter((index) => pages.findIndex((page) => page.includes(`Start${index} `)) !== pages.findIndex((page) => page.includes(`end${index}.`)));
    expect(cut).toEqual([]);
  });

  it('keeps each heading on the page of the lines that follow it, and each table on one page', () => {
    const followers: [string, string][] = [
      ['First part', 'This long paragraph goes on'],
      ['Details', 'Euler wrote'],
      ['Second part', 'Start14 '],
      ['More details', 'Another note'],
      ['Third part', 'This long paragraph goes on'],
    ];
    const parted = followers.filter(([heading, follower]) => {
      const page = `\n${pages.find((text) => text.split('\n').includes(heading))}`;
      return !page.slice(page.indexOf(`\n${heading}\n`)).includes(follower);
    });
    expect(parted).toEqual([]);
    const tables = Array.from({ length: tableCount }, (_, index) => 5 * index + 4);
    const cut = tables.filter((index) => {
      const first = pages.findIndex((page) => page.includes(`Table${index} row0`));
      return first < 0 || first !== pages.findIndex((page) => page.includes(`Table${index} row5`));
    });
    expect(cut).toEqual([]);
  });

  it('leaves the paper white under the last line', () => {
    const last = pages.length;
    const boxes = execFileSync('pdftotext', ['-bbox', '-f', String(last), '-l', String(last), 'tour.pdf', '-'], { cwd: folder, encoding: 'utf8' });
    const words = [...boxes.matchAll(/<word xMin="[\d.]+" yMin="([\d.]+)" xMax="[\d.]+" yMax="([\d.]+)">([^<]*)<\/word>/g)];
    // The page number is the lowest text; the document's own ends above it.
    const number = Math.min(...words.filter(([, , , word]) => word === '/').map(([, top]) => Number(top)));
    const lastLine = Math.max(...words.map(([, , bottom]) => Number(bottom)).filter((bottom) => bottom < number - 10));
    // One pixel for each point: rows from just under the last line to just over the number.
    execFileSync('pdftoppm', ['-r', '72', '-f', String(last), '-l', String(last), '-gray', 'tour.pdf', 'last'], { cwd: folder });
    const image = readFileSync(join(folder, `last-${String(last).padStart(String(last).length, '0')}.pgm`));
    const header = /^P5\s+(\d+)\s+(\d+)\s+255\s/.exec(image.toString('latin1', 0, 40))!;
    const width = Number(header[1]);
    const pixels = image.subarray(header[0].length);
    const notWhite: number[] = [];
    for (let row = Math.ceil(lastLine) + 4; row < Math.floor(number) - 2; row += 1) {
      for (let column = 0; column < width; column += 1) if (pixels[row * width + column] < 250) notWhite.push(row);
    }
    expect(notWhite).toEqual([]);
  });
});

describe('a one-page PDF', () => {
  it('has no page number', async () => {
    const folder = fixtureFolder({ 'one.md': '# One\n\nA line.\n' });
    const { code, stderr } = await runProgram(['--print-pdf', 'one.pdf', 'one.md'], { cwd: folder, limitMs: 240000 });
    expect(stderr).toBe('');
    expect(code).toBe(0);
    const page = execFileSync('pdftotext', ['one.pdf', '-'], { cwd: folder, encoding: 'utf8' });
    expect(page).toContain('A line.');
    expect(page).not.toContain('1 / 1');
  }, 240000);
});
