import { describe, expect, test } from 'vitest';
import { underArgumentLimit } from '../render/argument-limit';
import { ArticleBlocks, estimateHeight, LIST_PART_CHARS, listParts, PLACE_ALL_CHARS, type Placement } from './article-blocks';
import { blockTable } from '../render/block-table';
import { splitBlocks } from '../render/html-blocks';
import { renderMarkdown } from '../render/engine';
import { unsearched } from './searched-text';

const render = (text: string) => renderMarkdown(text, { boldAsHeadings: false, math: false });

const lines = (...parts: string[]) => parts.join('\n');

const intro = lines('# Title', '', 'First paragraph.', '', 'Second paragraph.');
const outro = lines('## Later', '', '- one', '- two', '', '- [ ] a task', '', '```js', 'let a = 1;', '```', '', 'Last words.');

/** Places a render in one step, as the reader does a short one. */
function placeAtOnce(placement: Placement): readonly Element[] {
  placement.step();
  return placement.placed;
}

/** What a full render of `text` looks like once parsed and serialized. */
function fullRender(text: string): string {
  const element = document.createElement('article');
  element.innerHTML = render(text).html;
  return element.innerHTML;
}

/** Shows `before`, then `after`; `cut` says whether each render comes with the worker's block table. */
function apply(before: string, after: string, cut = false) {
  const root = document.createElement('article');
  const blocks = new ArticleBlocks(root);
  const table = (html: string) => (cut ? blockTable(html) : null);
  placeAtOnce(blocks.replace(render(before).html, table(render(before).html)));
  const earlier = new Set(root.children);
  const placed = placeAtOnce(blocks.update(render(after).html, render(after).lineCount - render(before).lineCount, table(render(after).html)));
  const kept = [...root.children].filter((element) => earlier.has(element));
  return { root, placed, kept };
}

describe('a new render replaces only the blocks that changed', () => {
  test.each(
    [
      { name: 'the same text again', before: lines(intro, '', outro), after: lines(intro, '', outro), placed: 0 },
      { name: 'a paragraph inserted', before: lines(intro, '', outro), after: lines(intro, '', 'New one.', '', outro), placed: 1 },
      { name: 'a paragraph deleted', before: lines(intro, '', 'Gone soon.', '', outro), after: lines(intro, '', outro), placed: 0 },
      { name: 'a word typed into a paragraph', before: lines(intro, '', outro), after: lines(intro.replace('First', 'The first'), '', outro), placed: 1 },
      { name: 'a line added inside a paragraph', before: lines(intro, '', outro), after: lines(intro.replace('First paragraph.', 'First\nparagraph.'), '', outro), placed: 1 },
      { name: 'text typed at the very end', before: lines(intro, '', outro), after: lines(intro, '', outro, '', 'More.'), placed: 1 },
      { name: 'text typed at the very start', before: lines(intro, '', outro), after: lines('Preface.', '', intro, '', outro), placed: 1 },
      {
        name: 'an opened fence swallowing what follows',
        before: lines(intro, '', outro),
        after: lines(intro.replace('Second paragraph.', '```\nSecond paragraph.'), '', outro),
        placed: 1,
      },
      {
        name: 'a blank line making a list loose',
        before: lines(intro, '', '- a', '- b', '', 'After.'),
        after: lines(intro, '', '- a', '', '- b', '', 'After.'),
        placed: 1,
      },
      {
        name: 'a line that joins two lists',
        before: lines(intro, '', '- a', '', 'Between.', '', '- b'),
        after: lines(intro, '', '- a', '', '- between', '', '- b'),
        placed: 1,
      },
      {
        name: 'a setext underline turning a paragraph into a heading',
        before: lines(intro, '', outro),
        after: lines(intro.replace('Second paragraph.', 'Second paragraph.\n---'), '', outro),
        placed: 1,
      },
      {
        // Everything from the first change to the last is placed again, the blocks between included.
        name: 'a footnote reference added earlier renumbers a later one and the notes',
        before: lines('Alpha.', '', 'Beta[^b].', '', outro, '', '[^a]: Note a.', '', '[^b]: Note b.'),
        after: lines('Alpha[^a].', '', 'Beta[^b].', '', outro, '', '[^a]: Note a.', '', '[^b]: Note b.'),
        placed: 8,
      },
      {
        name: 'a footnote definition edited far from its reference',
        before: lines('Alpha[^a].', '', outro, '', '[^a]: Note a.'),
        after: lines('Alpha[^a].', '', outro, '', '[^a]: Note changed.'),
        placed: 1,
      },
      {
        name: 'a reference link definition edited elsewhere',
        before: lines('See [the site][s].', '', outro, '', '[s]: https://example.org/a'),
        after: lines('See [the site][s].', '', outro, '', '[s]: https://example.org/b'),
        placed: 1,
      },
      {
        name: 'a heading repeated earlier renames the later one',
        before: lines('Intro.', '', outro),
        after: lines('## Later', '', 'Intro.', '', outro),
        placed: 3,
      },
    ].flatMap((change) => [
      { ...change, cut: false, by: 'the page' },
      { ...change, cut: true, by: 'the worker' },
    ]),
  )('$name, cut by $by', ({ before, after, placed, cut }) => {
    const result = apply(before, after, cut);
    expect(result.root.innerHTML).toBe(fullRender(after));
    expect(result.placed).toHaveLength(placed);
    expect(result.kept.length + result.placed.length).toBe(result.root.children.length);
  });

  test('blocks kept after an edit that adds lines carry their new lines, task lines included', () => {
    const { root, kept } = apply(lines(intro, '', outro), lines(intro, '', 'One.', 'Two.', 'Three.', '', outro));
    const task = root.querySelector('input.task-checkbox');
    expect(kept).toContain(task?.closest('article > *'));
    expect(task?.getAttribute('data-task-line')).toBe(String(lines(intro, '', 'One.', 'Two.', 'Three.', '', outro).split('\n').indexOf('- [ ] a task')));
  });

  test('an identical render keeps every node and mutates nothing', () => {
    const root = document.createElement('article');
    const blocks = new ArticleBlocks(root);
    const { html } = render(lines(intro, '', outro));
    placeAtOnce(blocks.replace(html));
    const before = [...root.childNodes];
    const observer = new MutationObserver(() => {});
    observer.observe(root, { subtree: true, childList: true, attributes: true, characterData: true });
    expect(placeAtOnce(blocks.update(html, 0))).toEqual([]);
    expect(observer.takeRecords()).toEqual([]);
    expect([...root.childNodes]).toEqual(before);
  });

  test('a first screen followed by the whole document appends the rest', () => {
    const whole = lines(intro, '', outro);
    const { root, placed, kept } = apply(intro, whole);
    expect(root.innerHTML).toBe(fullRender(whole));
    expect(kept).toHaveLength(root.children.length - placed.length);
    expect(placed[0]?.tagName).toBe('H2');
  });

  test('edits in a row keep matching a full render', () => {
    const root = document.createElement('article');
    const blocks = new ArticleBlocks(root);
    let text = lines(intro, '', outro);
    placeAtOnce(blocks.replace(render(text).html));
    const edits: [string, string][] = [
      ['First', 'First\n\nInserted\n'],
      ['Last words.', 'Last words.\n\n[^n]: A note.'],
      ['Second paragraph.', 'Second[^n] paragraph.'],
      ['\n\nInserted\n', ''],
      ['## Later', '## Later\n\n```'],
    ];
    for (const [from, to] of edits) {
      const before = render(text);
      text = text.replace(from, to);
      const after = render(text);
      placeAtOnce(blocks.update(after.html, after.lineCount - before.lineCount));
      expect(root.innerHTML).toBe(fullRender(text));
    }
  });
});

describe('a long render placed in slices', () => {
  const sections = (count: number, word = 'Text') =>
    Array.from({ length: count }, (_, index) => lines(`## Part ${index}`, '', `${word} of part ${index}.`, '', '- a', '- b', '')).join('\n');
  const long = sections(40);
  const slice = 300;

  /** Places `placement` a slice at a time; the HTML on screen after each step. */
  function sliced(root: HTMLElement, placement: Placement): string[] {
    const shown: string[] = [];
    let more = true;
    while (more) {
      more = placement.step(slice);
      shown.push(root.innerHTML);
    }
    return shown;
  }

  test.each([
    { name: 'from an empty article', before: null },
    { name: 'after a first part', before: sections(3) },
    { name: 'over a render with edits far apart', before: long.replace('Text of part 5.', 'Changed.').replace('Text of part 35.', 'Changed.') },
  ])('$name, matches a placement in one piece and grows in order', ({ before }) => {
    const root = document.createElement('article');
    const blocks = new ArticleBlocks(root);
    let lineShift = 0;
    if (before !== null) {
      placeAtOnce(blocks.replace(render(before).html));
      lineShift = render(long).lineCount - render(before).lineCount;
    }
    const placement = before === null ? blocks.replace(render(long).html) : blocks.update(render(long).html, lineShift);
    const shown = sliced(root, placement);
    expect(shown.length).toBeGreaterThan(2);
    expect(root.innerHTML).toBe(fullRender(long));
    const placed = placement.placed;
    expect(placed.every((element, index) => index === 0 || placed[index - 1].compareDocumentPosition(element) & Node.DOCUMENT_POSITION_FOLLOWING)).toBe(true);
    expect(placed.every((element) => element.parentNode === root)).toBe(true);
  });

  test('from an empty article, each slice adds blocks after the ones before', () => {
    const root = document.createElement('article');
    const shown = sliced(root, new ArticleBlocks(root).replace(render(long).html));
    shown.forEach((html, index) => index > 0 && expect(html.startsWith(shown[index - 1])).toBe(true));
  });

  test.each([0, 1, 4])('a newer render after %i slices is placed against what is on screen', (steps) => {
    const root = document.createElement('article');
    const blocks = new ArticleBlocks(root);
    placeAtOnce(blocks.replace(render(sections(3)).html));
    const cut = blocks.update(render(long).html, render(long).lineCount - render(sections(3)).lineCount);
    for (let step = 0; step < steps; step++) cut.step(slice);
    const newer = lines('Preface.', '', long.replace('Text of part 30.', 'Edited.'));
    const kept = new Set(root.children);
    const placement = blocks.update(render(newer).html, render(newer).lineCount - render(long).lineCount);
    sliced(root, placement);
    expect(root.innerHTML).toBe(fullRender(newer));
    // What the cut placement put in and the newer one keeps stays; nothing is placed twice.
    expect([...root.children].filter((element) => kept.has(element)).length + placement.placed.length).toBe(root.children.length);
  });
});

// Placing a block at a time in this test DOM slows down with the square of the count, so an
// engine that takes only 1,000 arguments stands in for one that takes 65,536.
describe('more one-line paragraphs than a call takes arguments, placed in one step', () => {
  const paragraphs = Array.from({ length: 2_000 }, (_, index) => `<p data-line="${index * 2}">${index}</p>`).join('');
  test.each([
    ['cut as the parser cuts them', paragraphs, 2_000],
    ['cut otherwise by the parser, so placed whole', `${paragraphs}<p>a<div>b</div></p>`, 2_003],
  ])('%s', (_name, html, count) => {
    const root = document.createElement('article');
    const placement = new ArticleBlocks(root).replace(html);
    underArgumentLimit(1_000, () => placement.step());
    expect(root.children).toHaveLength(count);
    expect(placement.placed).toHaveLength(count);
  });
});

describe('the virtual article', () => {
  // Each paragraph is `words` words long; a thousand of them are well over the size placed whole.
  const paragraph = (line: number, words = 40) => `<p data-line="${line}" id="p${line}">${'word '.repeat(words).trim()}</p>`;
  const longHtml = (count = 1_000, words = (line: number) => 40 + (line % 7) * 10) =>
    Array.from({ length: count }, (_, line) => paragraph(line, words(line))).join('');
  const columns = { width: 640, fontSize: 16, lineHeight: 27 };

  /**
   * A scroll box laid out by rule: a block's true height is `trueHeight` of its text, and a
   * placed block sits below the spacer above at the sum of the placed blocks before it.
   */
  function virtualArticle(viewHeight = 800, trueHeight = (text: string) => 30 + text.length / 4) {
    const root = document.createElement('article');
    document.body.replaceChildren(root);
    const state = { scrollTop: 0, metrics: columns };
    const blocks = new ArticleBlocks(root, {
      view: () => ({ top: state.scrollTop, height: viewHeight }),
      scrollBy: (delta) => (state.scrollTop += delta),
      metrics: () => state.metrics,
      measure: (placed) => placed.map((nodes) => trueHeight(nodes.map((node) => node.textContent).join(''))),
    });
    const spacer = (which: 'previous' | 'next') =>
      Number.parseFloat(((which === 'previous' ? root.previousElementSibling : root.nextElementSibling) as HTMLElement | null)?.style.height ?? '0');
    /** Where the placed element for source line `line` truly is, relative to the top of the view. */
    const onScreen = (line: number) => {
      let top = spacer('previous');
      for (const element of root.children) {
        if (element.getAttribute('data-line') === String(line)) return top - state.scrollTop;
        top += trueHeight(element.textContent ?? '');
      }
      return null;
    };
    const lines = () => [...root.children].map((element) => Number(element.getAttribute('data-line')));
    return { root, blocks, state, spacer, onScreen, lines };
  }

  test.each([
    ['a longer paragraph is taller', paragraph(0, 200), paragraph(0, 20), columns, columns],
    ['the same text in a narrower column is taller', paragraph(0, 100), paragraph(0, 100), { ...columns, width: 320 }, columns],
    ['the same text in larger type is taller', paragraph(0, 100), paragraph(0, 100), { ...columns, fontSize: 22, lineHeight: 37 }, columns],
    ['code of more lines is taller', '<pre><code>a\nb\nc\nd\ne\nf\n</code></pre>', '<pre><code>a\n</code></pre>', columns, columns],
    ['a table of more rows is taller', `<table>${'<tr><td>a</td></tr>'.repeat(9)}</table>`, '<table><tr><td>a</td></tr></table>', columns, columns],
  ])('estimates: %s', (_name, taller, shorter, tallerColumns, shorterColumns) => {
    expect(estimateHeight(taller, tallerColumns)).toBeGreaterThan(estimateHeight(shorter, shorterColumns));
  });

  test('a document that fits its first screens is placed whole in one step, with no spacers', () => {
    const { root, blocks } = virtualArticle();
    expect(blocks.replace(longHtml(8)).step()).toBe(false);
    expect(root.children).toHaveLength(8);
    expect(root.previousElementSibling).toBeNull();
  });

  test('a short document that does not fit shows its first screens first, then the rest in the next step', () => {
    const { root, blocks, spacer, lines } = virtualArticle();
    const html = longHtml(200);
    expect(html.length).toBeLessThan(PLACE_ALL_CHARS);
    const placement = blocks.replace(html);
    expect(placement.step()).toBe(true);
    expect(lines()[0]).toBe(0);
    expect(root.children.length).toBeGreaterThan(5);
    expect(root.children.length).toBeLessThan(100);
    expect(spacer('next')).toBeGreaterThan(0);
    expect(placement.step()).toBe(false);
    expect(lines()).toEqual(Array.from({ length: 200 }, (_, line) => line));
    expect([spacer('previous'), spacer('next')]).toEqual([0, 0]);
    // Placed whole, it stays whole as the view moves.
    blocks.fill();
    expect(root.children).toHaveLength(200);
  });

  test('a long one places only the screens around the view, its spacers standing for the rest', () => {
    const { root, blocks, spacer, lines } = virtualArticle();
    const html = longHtml();
    expect(html.length).toBeGreaterThan(PLACE_ALL_CHARS);
    expect(blocks.replace(html).step()).toBe(false);
    expect(lines()[0]).toBe(0);
    expect(root.children.length).toBeGreaterThan(5);
    expect(root.children.length).toBeLessThan(100);
    expect(spacer('previous')).toBe(0);
    expect(spacer('next')).toBeCloseTo(blocks.offsetOf(blocks.count) - blocks.offsetOf(root.children.length));
    expect(blocks.nodesOf(999)).toBeNull();
    expect(blocks.textOf(999, unsearched(true))).toBe(new DOMParser().parseFromString(paragraph(999, 40 + (999 % 7) * 10), 'text/html').body.textContent);
  });

  test('the worker’s block table gives the heights, lines and ids the HTML gives', () => {
    const html = `${longHtml()}<pre><code>a\nb\n</code></pre><table><tr><td>a</td></tr></table><ul><li>x</li></ul><hr><h2 id="end">End</h2>`;
    const cut = virtualArticle().blocks;
    cut.replace(html, blockTable(html)).step();
    const read = virtualArticle().blocks;
    read.replace(html).step();
    expect(cut.count).toBe(read.count);
    expect(cut.offsetOf(cut.count)).toBeCloseTo(read.offsetOf(read.count));
    for (const line of [0, 500, 999]) expect(cut.blockOfLine(line)).toBe(read.blockOfLine(line));
    for (const id of ['p0', 'p999', 'end', 'none']) expect(cut.blockOfId(id)).toBe(read.blockOfId(id));
  });

  test('scrolling far places the blocks there and takes away those left behind', () => {
    const { blocks, state, lines } = virtualArticle();
    blocks.replace(longHtml()).step();
    state.scrollTop = blocks.offsetOf(600);
    expect(blocks.covered()).toBe(false);
    blocks.fill();
    expect(blocks.covered()).toBe(true);
    expect(lines()).toContain(600);
    expect(lines()).not.toContain(0);
    expect(lines()).toEqual([...lines()].sort((a, b) => a - b));
    expect(lines().at(-1)! - lines()[0] + 1).toBe(lines().length);
  });

  test('measured heights replacing estimates above the view do not move what is read', () => {
    const { blocks, state, onScreen } = virtualArticle();
    blocks.replace(longHtml()).step();
    state.scrollTop = blocks.offsetOf(600) + 10;
    blocks.fill();
    const before = onScreen(600);
    expect(before).toBeCloseTo(-10);
    // Upwards, block by block: each screen placed above is measured and replaces its estimate.
    for (let step = 0; step < 8; step++) {
      state.scrollTop -= 700;
      blocks.fill();
      state.scrollTop += 700;
      expect(onScreen(600)).toBeCloseTo(before!);
    }
  });

  test('at the end, measured heights keep the last block in view', () => {
    const { blocks, state, onScreen } = virtualArticle(800, (text) => 60 + text.length / 2);
    blocks.replace(longHtml()).step();
    state.scrollTop = blocks.offsetOf(blocks.count) - 400;
    blocks.fill();
    expect(onScreen(999)).toBeLessThan(800);
    expect(onScreen(999)! + 60 + blocks.textOf(999, unsearched(true)).length / 2).toBeCloseTo(400);
  });

  test('going to a block places it where the estimates put it, and it stays there once measured', () => {
    const { blocks, onScreen } = virtualArticle();
    blocks.replace(longHtml()).step();
    blocks.reveal(blocks.blockOfId('p990'));
    expect(blocks.nodesOf(990)).not.toBeNull();
    expect(onScreen(990)).toBeCloseTo(0);
    expect(blocks.blockOfLine(990.5)).toBe(990);
  });

  test.each([
    ['a narrower column', { ...columns, width: 320 }],
    ['larger type', { ...columns, fontSize: 22, lineHeight: 37 }],
  ])('%s drops the measured heights and keeps the block being read in view', (_name, metrics) => {
    let scale = 1;
    const { blocks, state, onScreen } = virtualArticle(800, (text) => (30 + text.length / 4) * scale);
    blocks.replace(longHtml()).step();
    state.scrollTop = blocks.offsetOf(500);
    blocks.fill();
    const estimated = blocks.offsetOf(blocks.count) - blocks.offsetOf(700);
    state.metrics = metrics;
    scale = 2;
    blocks.relayout();
    expect(blocks.offsetOf(blocks.count) - blocks.offsetOf(700)).toBeGreaterThan(estimated * 1.3);
    expect(onScreen(500)).toBeCloseTo(0);
    expect(blocks.covered()).toBe(true);
  });

  test('an edit keeps the heights of the blocks it did not change, placed or not', () => {
    const { blocks, state } = virtualArticle();
    const html = longHtml();
    blocks.replace(html).step();
    state.scrollTop = blocks.offsetOf(600);
    // Measuring moves the view's window a little; a second fill finds it placed.
    blocks.fill();
    blocks.fill();
    const above = blocks.offsetOf(600);
    const below = blocks.offsetOf(blocks.count) - blocks.offsetOf(601);
    blocks.update(html.replace(paragraph(600, 40 + (600 % 7) * 10), paragraph(600, 120)), 0).step();
    expect(blocks.offsetOf(600)).toBeCloseTo(above);
    expect(blocks.offsetOf(blocks.count) - blocks.offsetOf(601)).toBeCloseTo(below);
    expect(blocks.offsetOf(601) - blocks.offsetOf(600)).toBeCloseTo(30 + blocks.textOf(600, unsearched(true)).length / 4);
  });

  test('the elements of blocks not placed are found in their HTML, those placed are not, before and after scrolling', () => {
    const { blocks, state } = virtualArticle();
    const pictured = (line: number) => `<p data-line="${line}"><img data-rel-src="${line}.png"></p>`;
    const html = longHtml().replace(paragraph(2, 40 + 2 * 10), pictured(2)).replace(paragraph(900, 40 + (900 % 7) * 10), pictured(900));
    blocks.replace(html).step();
    const sources = () => blocks.unplacedElements('img', 'data-rel-src').map((image) => image.getAttribute('data-rel-src'));
    expect(sources()).toEqual(['900.png']);
    state.scrollTop = blocks.offsetOf(900);
    blocks.fill();
    expect(sources()).toEqual(['2.png']);
  });

  test('placing everything, as printing does, leaves no block out', () => {
    const { root, blocks, state, spacer } = virtualArticle();
    blocks.replace(longHtml()).step();
    state.scrollTop = blocks.offsetOf(500);
    blocks.fill();
    blocks.placeAll();
    expect(root.children).toHaveLength(1_000);
    expect(spacer('previous') + spacer('next')).toBe(0);
  });

  test.each([false, true])('a footnote far down is placed by its id in its part of the notes, numbered as in the whole, its back-link found (block table: %s)', (cut) => {
    const { root, blocks } = virtualArticle();
    const html = render(notes(3_000)).html;
    blocks.replace(html, cut ? blockTable(html) : null).step();
    const index = blocks.blockOfId('fn2900');
    expect(blocks.nodesOf(index)).toBeNull();
    blocks.reveal(index);
    const note = root.querySelector('#fn2900');
    const list = note?.parentElement ?? null;
    expect(numbersOf(list)[[...(list?.children ?? [])].indexOf(note as Element)]).toBe(2900);
    expect(root.querySelectorAll('.footnote-item').length).toBeLessThan(600);
    expect(blocks.blockOfId('fnref2900')).toBeLessThan(index);
    blocks.placeAll();
    expect([...root.querySelectorAll('.footnotes-list')].flatMap(numbersOf)).toEqual(Array.from({ length: 3_000 }, (_, i) => i + 1));
  });
});

/** Each part's HTML parsed on its own. */
function parse(html: string): HTMLTemplateElement {
  const template = document.createElement('template');
  template.innerHTML = html;
  return template;
}

/** The numbers the items of an ordered list show, by its start; none for another list. */
function numbersOf(list: Element | null): (number | null)[] {
  const start = Number(list?.getAttribute('start') ?? 1);
  return [...(list?.children ?? [])].map((_, index) => (list?.tagName === 'OL' ? start + index : null));
}

const notes = (count: number) =>
  lines(
    Array.from({ length: count }, (_, i) => `Text with a note[^${i + 1}].`).join('\n\n'),
    '',
    ...Array.from({ length: count }, (_, i) => `[^${i + 1}]: Note ${i + 1}: ${'word '.repeat(20).trim()}`),
  );

describe('a long list placed in parts', () => {
  const longest = (text: string) => splitBlocks(render(text).html).reduce((a, b) => (b.length > a.length ? b : a));
  test.each([
    ['the footnotes', notes(400)],
    ['an ordered list starting at 3', lines(...Array.from({ length: 600 }, (_, i) => `${i + 3}. item ${i}: ${'word '.repeat(10)}`))],
    ['a bullet list with nested lists', lines(...Array.from({ length: 400 }, (_, i) => `- item ${i}: ${'word '.repeat(10)}\n  - nested ${i}\n    1. deeper`))],
  ])('%s: the parts give the render back, and parsed apart hold its items as the whole does, numbers and ids', (_name, text) => {
    const piece = longest(text);
    const parts = listParts(piece) ?? [];
    expect(parts.length).toBeGreaterThan(2);
    expect(parts.map((part) => part.source).join('')).toBe(piece);
    const whole = parse(piece).content;
    const itemsOf = (list: Element | null) => {
      const numbers = numbersOf(list);
      return [...(list?.children ?? [])].map((item, index) => ({ html: item.outerHTML, number: numbers[index] }));
    };
    const apart = parts.map((part) => parse(part.html).content);
    for (const content of apart) expect(content.children).toHaveLength(1);
    expect(apart.flatMap((content) => itemsOf(content.querySelector('ol, ul')))).toEqual(itemsOf(whole.querySelector('ol, ul')));
    const ids = (content: DocumentFragment) => [...content.querySelectorAll('[id]')].map((element) => element.id);
    expect(apart.flatMap(ids)).toEqual(ids(whole));
    const estimated = parts.reduce((sum, part) => sum + estimateHeight(part.html, { width: 640, fontSize: 16, lineHeight: 27 }), 0);
    const wholeEstimate = estimateHeight(piece, { width: 640, fontSize: 16, lineHeight: 27 });
    expect(Math.abs(estimated - wholeEstimate) / wholeEstimate).toBeLessThan(0.1);
  });

  test.each([
    ['a list shorter than a part', `<ol>${'<li>item</li>'.repeat(100)}</ol>`],
    ['a reversed list', `<ol reversed>${'<li>item</li>'.repeat(LIST_PART_CHARS / 4)}</ol>`],
    ['a list whose item sets its number', `<ol>${'<li>item</li>'.repeat(LIST_PART_CHARS / 8)}<li value="3">x</li>${'<li>item</li>'.repeat(LIST_PART_CHARS / 8)}</ol>`],
    ['one long item', `<ul><li>${'word '.repeat(LIST_PART_CHARS)}</li></ul>`],
    ['a long paragraph', `<p>${'word '.repeat(LIST_PART_CHARS)}</p>`],
  ])('not cut: %s', (_name, html) => {
    expect(listParts(html)).toBeNull();
  });

  test('a render short enough to be placed whole keeps its list whole', () => {
    const root = document.createElement('article');
    placeAtOnce(new ArticleBlocks(root).replace(render(notes(400)).html));
    expect(root.querySelectorAll('.footnotes-list')).toHaveLength(1);
  });

  test.each([
    ['typed at the start, keeps every part', false, (text: string) => `Typed. ${text}`, 1],
    ['typed at the start, keeps every part', true, (text: string) => `Typed. ${text}`, 1],
    ['inside a note, places its list again', false, (text: string) => text.replace('Note 200: word', 'Note 200: changed'), null],
    ['inside a note, places its list again', true, (text: string) => text.replace('Note 200: word', 'Note 200: changed'), null],
  ])('an edit %s, and the article matches a full render (block table: %s)', (_name, cut, edit, placed) => {
    const text = notes(1_500);
    expect(render(text).html.length).toBeGreaterThan(PLACE_ALL_CHARS);
    const { root, placed: replaced } = apply(text, edit(text), cut);
    if (placed !== null) expect(replaced).toHaveLength(placed);
    else expect(replaced.length).toBeGreaterThan(2);
    const items = (content: ParentNode) => [...content.querySelectorAll('li')].map((item) => item.outerHTML);
    expect(items(root)).toEqual(items(parse(render(edit(text)).html).content));
  });
});
