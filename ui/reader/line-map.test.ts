import { afterEach, describe, expect, test, vi } from 'vitest';
import { underArgumentLimit, WEBKIT_ARGUMENT_LIMIT } from '../render/argument-limit';
import { buildLineMap, lineAtOffset, LineMapReader, offsetOfLine, type LinePoint, type MeasuredMark } from './line-map';

describe('buildLineMap', () => {
  test.each([
    [
      'keeps increasing marks',
      [
        [0, 0],
        [3, 40],
        [9, 120],
      ],
      [
        [0, 0],
        [3, 40],
        [9, 120],
      ],
    ],
    [
      'drops unreadable lines',
      [
        [NaN, 0],
        [2, 10],
      ],
      [[2, 10]],
    ],
    [
      'drops elements without layout',
      [
        [1, null],
        [2, 10],
      ],
      [[2, 10]],
    ],
    [
      'drops an offset above the last kept one',
      [
        [1, 50],
        [2, 40],
        [3, 60],
      ],
      [
        [1, 50],
        [3, 60],
      ],
    ],
    [
      'drops a line not beyond the last kept one',
      [
        [4, 10],
        [4, 20],
        [2, 30],
        [5, 40],
      ],
      [
        [4, 10],
        [5, 40],
      ],
    ],
    [
      'keeps equal offsets on later lines',
      [
        [1, 10],
        [2, 10],
      ],
      [
        [1, 10],
        [2, 10],
      ],
    ],
  ] as [string, [number, number | null][], [number, number][]][])('%s', (_name, marks, expected) => {
    const map = buildLineMap(marks.map(([line, offset]) => ({ line, offset })));
    expect(map.map(({ line, offset }) => [line, offset])).toEqual(expected);
  });
});

const map: LinePoint[] = [
  { line: 2, offset: 100 },
  { line: 6, offset: 300 },
  { line: 10, offset: 340 },
];

describe('lineAtOffset', () => {
  test.each([
    ['at the top, before the first mark', 0, 0],
    ['halfway to the first mark', 50, 1],
    ['on the first mark', 100, 2],
    ['between marks', 200, 4],
    ['on a later mark', 300, 6],
    ['between the last two marks', 320, 8],
    ['past the last mark', 900, 10],
  ])('%s', (_name, y, line) => {
    expect(lineAtOffset(map, y)).toBeCloseTo(line);
  });

  test('an empty map is line 0, and a first mark at the very top does not divide by zero', () => {
    expect(lineAtOffset([], 500)).toBe(0);
    expect(lineAtOffset([{ line: 3, offset: 0 }], 0)).toBe(3);
    expect(lineAtOffset([{ line: 3, offset: 0.5 }], 0.25)).toBe(0.75);
  });

  test('two marks at one offset give the later line', () => {
    expect(
      lineAtOffset(
        [
          { line: 1, offset: 10 },
          { line: 2, offset: 10 },
          { line: 3, offset: 20 },
        ],
        10,
      ),
    ).toBe(2);
  });
});

describe('offsetOfLine', () => {
  test.each([
    ['before the first mark: the first offset', 0, 100],
    ['on the first mark', 2, 100],
    ['between marks', 4, 200],
    ['between the last two marks', 8, 320],
    ['past the last mark: its offset', 50, 340],
  ])('%s', (_name, line, offset) => {
    expect(offsetOfLine(map, line)).toBeCloseTo(offset);
  });

  test('an empty map is offset 0', () => {
    expect(offsetOfLine([], 7)).toBe(0);
  });

  test.each([0, 1.5, 4, 7.25, 10])('line %f survives the round trip', (line) => {
    expect(lineAtOffset(map, offsetOfLine(map, line))).toBeCloseTo(Math.max(line, 2));
  });
});

// A laid-out article for jsdom, which has no layout: each element's content offset is its
// `data-top`, and an element without one has no layout box.
const SCROLLER_TOP = 30;

function layOut(html: string, scrollTop = 0): { scroller: HTMLElement; article: HTMLElement; reads: () => number; scrollTo: (top: number) => void } {
  const scroller = document.createElement('div');
  const article = document.createElement('article');
  article.innerHTML = html;
  scroller.append(article);
  let scrolled = scrollTop;
  Object.defineProperty(scroller, 'scrollTop', { get: () => scrolled });
  let reads = 0;
  vi.spyOn(Element.prototype, 'getClientRects').mockImplementation(function (this: Element) {
    return (this === scroller || this.hasAttribute('data-top') ? [{}] : []) as unknown as DOMRectList;
  });
  vi.spyOn(Element.prototype, 'getBoundingClientRect').mockImplementation(function (this: Element) {
    reads += 1;
    const top = this === scroller ? SCROLLER_TOP : SCROLLER_TOP - scrolled + Number(this.getAttribute('data-top') ?? 0);
    const height = Number(this.getAttribute('data-height') ?? 0);
    return { top, bottom: top + height, left: 0, right: 0, width: 0, height, x: 0, y: top } as DOMRect;
  });
  return { scroller, article, reads: () => reads, scrollTo: (top) => (scrolled = top) };
}

afterEach(() => {
  vi.restoreAllMocks();
});

// The map built whole from every mark, as the reader's lookups must see it.
function wholeMap(article: HTMLElement): LinePoint[] {
  const marks: MeasuredMark[] = [...article.querySelectorAll('[data-line]')].map((element) => ({
    line: Number(element.getAttribute('data-line')),
    offset: element.hasAttribute('data-top') ? Number(element.getAttribute('data-top')) : null,
  }));
  return buildLineMap(marks);
}

const articles: [string, string][] = [
  [
    'headings, paragraphs, a list and code',
    `<h1 data-line="0" data-top="48">Title</h1>
     <p data-line="2" data-top="100">Text</p>
     <ul data-line="4" data-top="160"><li data-line="4" data-top="160">a</li><li data-line="5" data-top="190"><p data-line="5" data-top="190">b</p><ul data-line="6" data-top="220"><li data-line="6" data-top="220">c</li></ul></li><li data-line="8" data-top="260">d</li></ul>
     <div class="code-block" data-top="300"><pre data-line="10" data-top="310"><code>x\ny</code></pre></div>
     <hr data-line="14" data-top="400">
     <p data-line="16" data-top="430">End</p>`,
  ],
  [
    'blocks without marks, hidden blocks and hidden marks',
    `<div data-top="0">no marks</div>
     <p data-line="1" data-top="60">a</p>
     <p data-line="3">hidden</p>
     <details data-line="5" data-top="120"><summary data-top="120">s</summary><p data-line="6">closed</p></details>
     <p data-line="8" data-top="150">b</p>
     <div data-top="200"></div>
     <p data-line="12" data-top="260">c</p>`,
  ],
  [
    'footnotes at the end, written earlier in the source',
    `<p data-line="0" data-top="48">a<sup>1</sup></p>
     <p data-line="2" data-top="90">b</p>
     <p data-line="6" data-top="130">c</p>
     <hr data-top="180">
     <section class="footnotes" data-top="200"><ol data-top="200"><li data-line="4" data-top="200"><p data-line="4" data-top="200">note</p></li></ol></section>`,
  ],
  ['one block only', `<table data-line="3" data-top="48"><tr data-line="3" data-top="48"><td>a</td></tr><tr data-line="5" data-top="80"><td>b</td></tr></table>`],
  ['no marks at all', `<div data-top="0">x</div><div data-top="20">y</div>`],
  ['nothing', ``],
];

describe('LineMapReader', () => {
  test.each(articles)('answers as the map built whole: %s', (_name, html) => {
    for (const scrollTop of [0, 75]) {
      const { scroller, article } = layOut(html, scrollTop);
      const reader = new LineMapReader(scroller, article);
      const whole = wholeMap(article);
      for (let y = 0; y <= 500; y += 5) expect(reader.lineAt(y), `offset ${y}`).toBeCloseTo(lineAtOffset(whole, y));
      for (let line = 0; line <= 20; line += 0.5) expect(reader.offsetOf(line), `line ${line}`).toBeCloseTo(offsetOfLine(whole, line));
      vi.restoreAllMocks();
    }
  });

  test('a lookup in a long document measures only a few blocks', () => {
    const paragraphs = Array.from({ length: 1000 }, (_, i) => `<p data-line="${i * 2}" data-top="${48 + i * 30}">p</p>`);
    const { scroller, article, reads } = layOut(paragraphs.join(''));
    const reader = new LineMapReader(scroller, article);
    expect(reader.lineAt(48 + 700 * 30 + 15)).toBeCloseTo(1401);
    expect(reader.offsetOf(1201)).toBeCloseTo(48 + 600 * 30 + 15);
    expect(reads()).toBeLessThan(60);
  });

  test('a list of 70,000 items, one block, is measured whole', () => {
    const items = Array.from({ length: 70_000 }, (_, i) => `<li data-line="${i}" data-top="${48 + i * 20}">i</li>`);
    const { scroller, article } = layOut(`<ul data-line="0" data-top="48">${items.join('')}</ul>`);
    const reader = new LineMapReader(scroller, article);
    underArgumentLimit(WEBKIT_ARGUMENT_LIMIT, () => {
      expect(reader.lineAt(48 + 50_000 * 20 + 10)).toBeCloseTo(50_000.5);
      expect(reader.offsetOf(69_998.5)).toBeCloseTo(48 + 69_998 * 20 + 10);
    });
  });

  test.each([
    ['the block marked itself', (line: number, top: number) => `<p data-line="${line}" data-top="${top}" data-height="20">p</p>`],
    ['a list marked inside', (line: number, top: number) => `<ul data-top="${top}" data-height="20"><li data-line="${line}" data-top="${top}">i</li></ul>`],
    [
      'code marked inside',
      (line: number, top: number) => `<div class="code-block" data-top="${top}" data-height="20"><pre data-line="${line}" data-top="${top}">x</pre></div>`,
    ],
  ])('blocks whose line marks moved in place, boxes unchanged, answer by their new lines: %s', (_name, block) => {
    // Twenty blocks two lines apart, 30 px apart; a reload then puts 40 lines before the last ten.
    const { scroller, article } = layOut(Array.from({ length: 20 }, (_, i) => block(i * 2, 48 + i * 30)).join(''));
    const reader = new LineMapReader(scroller, article);
    const lookups = (lateLine: number) => [reader.lineAt(48 + 15 * 30), reader.offsetOf(lateLine), reader.lineAt(48 + 5 * 30), reader.offsetOf(10)];
    expect(lookups(30)).toEqual([30, 48 + 15 * 30, 10, 48 + 5 * 30]);
    for (const element of [...article.querySelectorAll('[data-line]')].slice(10)) {
      element.setAttribute('data-line', String(Number(element.getAttribute('data-line')) + 40));
    }
    expect(lookups(70)).toEqual([70, 48 + 15 * 30, 10, 48 + 5 * 30]);
    // A line that is gone now falls between the last block before the change and the first after it.
    expect(reader.offsetOf(30)).toBeCloseTo(48 + 9 * 30 + ((30 - 18) / (60 - 18)) * 30);
  });

  describe('a list of 1,000 items, one block, looked up again', () => {
    const list = () => {
      const items = Array.from({ length: 1_000 }, (_, i) => `<li data-line="${i}" data-top="${48 + i * 20}">i</li>`);
      return layOut(`<ul data-line="0" data-top="48" data-height="${1_000 * 20}">${items.join('')}</ul>`);
    };
    // Doubles the list's height, each item twice as far down.
    const grow = (article: HTMLElement) => {
      const list = article.firstElementChild as HTMLElement;
      list.setAttribute('data-height', String(1_000 * 40));
      for (const item of list.children) item.setAttribute('data-top', String(48 + Number(item.getAttribute('data-line')) * 40));
    };
    test.each([
      ['after a scroll, reads the boxes of a few blocks only', () => {}, 20, 10],
      ['after its height changed, measures its marks again', grow, 40, 1_000],
    ])('%s', (_name, change, step, atMost) => {
      const { scroller, article, reads, scrollTo } = list();
      const reader = new LineMapReader(scroller, article);
      reader.lineAt(48 + 100 * 20);
      change(article);
      scrollTo(800 * step);
      const before = reads();
      expect(reader.lineAt(48 + 800 * step + step / 2)).toBeCloseTo(800.5);
      expect(reads() - before).toBeLessThanOrEqual(atMost + 10);
    });
  });
});
