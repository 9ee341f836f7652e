import fc from 'fast-check';
import { describe, expect, test } from 'vitest';
import { underArgumentLimit } from '../render/argument-limit';
import { ArticleBlocks, estimateHeight, PLACE_ALL_CHARS, type Placement } from './article-blocks';
import { tableShape, type BlockTable } from '../render/block-table';
import { writtenBlocks as tableOf } from './written-blocks';
import { patchedBlocks } from '../render/block-patch';
import { renderMarkdown } from '../render/engine';
import { IncrementalRender } from '../render/sections/incremental-render';
import { unsearched } from './searched-text';

const render = (text: string) => renderMarkdown(text, { boldAsHeadings: false, math: false });

const lines = (...parts: string[]) => parts.join('\n');

/** A render's HTML with the converter's cut. */
function rendered(text: string): [string, BlockTable | null] {
  const result = render(text);
  return [result.html, result.blocks ?? null];
}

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

/** Shows `before`, then `after`. */
function apply(before: string, after: string) {
  const root = document.createElement('article');
  const blocks = new ArticleBlocks(root);
  placeAtOnce(blocks.replace(...rendered(before)));
  const earlier = new Set(root.children);
  const [html, table] = rendered(after);
  const placed = placeAtOnce(blocks.update(html, render(after).lineCount - render(before).lineCount, table));
  const kept = [...root.children].filter((element) => earlier.has(element));
  return { root, placed, kept };
}

describe('a new render replaces only the blocks that changed', () => {
  test.each([
    { name: 'the same text again', before: lines(intro, '', outro), after: lines(intro, '', outro), placed: 0 },
    { name: 'a paragraph inserted', before: lines(intro, '', outro), after: lines(intro, '', 'New one.', '', outro), placed: 1 },
    { name: 'a paragraph deleted', before: lines(intro, '', 'Gone soon.', '', outro), after: lines(intro, '', outro), placed: 0 },
    { name: 'a word typed into a paragraph', before: lines(intro, '', outro), after: lines(intro.replace('First', 'The first'), '', outro), placed: 1 },
    {
      name: 'a line added inside a paragraph',
      before: lines(intro, '', outro),
      after: lines(intro.replace('First paragraph.', 'First\nparagraph.'), '', outro),
      placed: 1,
    },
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
      // The notes are one block: their rule and their section.
      placed: 2,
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
  ])('$name', ({ before, after, placed }) => {
    const result = apply(before, after);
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
    const [html, table] = rendered(lines(intro, '', outro));
    placeAtOnce(blocks.replace(html, table));
    const before = [...root.childNodes];
    const observer = new MutationObserver(() => {});
    observer.observe(root, { subtree: true, childList: true, attributes: true, characterData: true });
    expect(placeAtOnce(blocks.update(html, 0, table))).toEqual([]);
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
    placeAtOnce(blocks.replace(...rendered(text)));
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
      placeAtOnce(blocks.update(after.html, after.lineCount - before.lineCount, after.blocks));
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
      placeAtOnce(blocks.replace(...rendered(before)));
      lineShift = render(long).lineCount - render(before).lineCount;
    }
    const placement = before === null ? blocks.replace(...rendered(long)) : blocks.update(render(long).html, lineShift, render(long).blocks);
    const shown = sliced(root, placement);
    expect(shown.length).toBeGreaterThan(2);
    expect(root.innerHTML).toBe(fullRender(long));
    const placed = placement.placed;
    expect(placed.every((element, index) => index === 0 || placed[index - 1].compareDocumentPosition(element) & Node.DOCUMENT_POSITION_FOLLOWING)).toBe(true);
    expect(placed.every((element) => element.parentNode === root)).toBe(true);
  });

  test('from an empty article, each slice adds blocks after the ones before', () => {
    const root = document.createElement('article');
    const shown = sliced(root, new ArticleBlocks(root).replace(...rendered(long)));
    shown.forEach((html, index) => index > 0 && expect(html.startsWith(shown[index - 1])).toBe(true));
  });

  test.each([0, 1, 4])('a newer render after %i slices is placed against what is on screen', (steps) => {
    const root = document.createElement('article');
    const blocks = new ArticleBlocks(root);
    placeAtOnce(blocks.replace(...rendered(sections(3))));
    const cut = blocks.update(render(long).html, render(long).lineCount - render(sections(3)).lineCount, render(long).blocks);
    for (let step = 0; step < steps; step++) cut.step(slice);
    const newer = lines('Preface.', '', long.replace('Text of part 30.', 'Edited.'));
    const kept = new Set(root.children);
    const placement = blocks.update(render(newer).html, render(newer).lineCount - render(long).lineCount, render(newer).blocks);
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
    ['each parsed as one element', paragraphs, 2_000],
    ['one parsed as three elements', `${paragraphs}<p>a<div>b</div></p>`, 2_003],
  ])('%s', (_name, html, count) => {
    const root = document.createElement('article');
    const placement = new ArticleBlocks(root).replace(html, tableOf(html));
    underArgumentLimit(1_000, () => placement.step());
    expect(root.children).toHaveLength(count);
    expect(placement.placed).toHaveLength(count);
  });
});

describe('the virtual article', () => {
  // Each paragraph is `words` words long; a thousand of them are well over the size placed whole.
  const paragraph = (line: number, words = 40) => `<p data-line="${line}" id="p${line}">${'word '.repeat(words).trim()}</p>`;
  const longHtml = (count = 1_000, words = (line: number) => 40 + (line % 7) * 10) => Array.from({ length: count }, (_, line) => paragraph(line, words(line))).join('');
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
    const estimate = (html: string, metrics: typeof columns) => estimateHeight(tableShape(tableOf(html), 0), metrics);
    expect(estimate(taller, tallerColumns)).toBeGreaterThan(estimate(shorter, shorterColumns));
  });

  test('a document that fits its first screens is placed whole in one step, with no spacers', () => {
    const { root, blocks } = virtualArticle();
    expect(blocks.replace(longHtml(8), tableOf(longHtml(8))).step()).toBe(false);
    expect(root.children).toHaveLength(8);
    expect(root.previousElementSibling).toBeNull();
  });

  test('a short document that does not fit shows its first screens first, then the rest in the next step', () => {
    const { root, blocks, spacer, lines } = virtualArticle();
    const html = longHtml(200);
    expect(html.length).toBeLessThan(PLACE_ALL_CHARS);
    const placement = blocks.replace(html, tableOf(html));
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
    expect(blocks.replace(html, tableOf(html)).step()).toBe(false);
    expect(lines()[0]).toBe(0);
    expect(root.children.length).toBeGreaterThan(5);
    expect(root.children.length).toBeLessThan(100);
    expect(spacer('previous')).toBe(0);
    expect(spacer('next')).toBeCloseTo(blocks.offsetOf(blocks.count) - blocks.offsetOf(root.children.length));
    expect(blocks.nodesOf(999)).toBeNull();
    expect(blocks.textOf(999, unsearched(true))).toBe(new DOMParser().parseFromString(paragraph(999, 40 + (999 % 7) * 10), 'text/html').body.textContent);
  });

  test('the converter’s cut gives each block its line and ids', () => {
    const text = lines(
      ...Array.from({ length: 3_000 }, (_, i) => `Paragraph ${i} ${'word '.repeat(20)}`)
        .join('\n\n')
        .split('\n'),
      '',
      '## End',
    );
    const { blocks } = virtualArticle();
    blocks.replace(...rendered(text)).step();
    expect(blocks.count).toBe(3_001);
    for (const line of [0, 1, 2, 3_000]) expect(blocks.blockOfLine(line)).toBe(Math.floor(line / 2));
    expect(blocks.blockOfId('h-end')).toBe(3_000);
    expect(blocks.blockOfId('none')).toBe(-1);
  });

  test('scrolling far places the blocks there and takes away those left behind', () => {
    const { blocks, state, lines } = virtualArticle();
    blocks.replace(longHtml(), tableOf(longHtml())).step();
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
    blocks.replace(longHtml(), tableOf(longHtml())).step();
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
    blocks.replace(longHtml(), tableOf(longHtml())).step();
    state.scrollTop = blocks.offsetOf(blocks.count) - 400;
    blocks.fill();
    expect(onScreen(999)).toBeLessThan(800);
    expect(onScreen(999)! + 60 + blocks.textOf(999, unsearched(true)).length / 2).toBeCloseTo(400);
  });

  test('going to a block places it where the estimates put it, and it stays there once measured', () => {
    const { blocks, onScreen } = virtualArticle();
    blocks.replace(longHtml(), tableOf(longHtml())).step();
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
    blocks.replace(longHtml(), tableOf(longHtml())).step();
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
    blocks.replace(html, tableOf(html)).step();
    state.scrollTop = blocks.offsetOf(600);
    // Measuring moves the view's window a little; a second fill finds it placed.
    blocks.fill();
    blocks.fill();
    const above = blocks.offsetOf(600);
    const below = blocks.offsetOf(blocks.count) - blocks.offsetOf(601);
    const edited = html.replace(paragraph(600, 40 + (600 % 7) * 10), paragraph(600, 120));
    blocks.update(edited, 0, tableOf(edited)).step();
    expect(blocks.offsetOf(600)).toBeCloseTo(above);
    expect(blocks.offsetOf(blocks.count) - blocks.offsetOf(601)).toBeCloseTo(below);
    expect(blocks.offsetOf(601) - blocks.offsetOf(600)).toBeCloseTo(30 + blocks.textOf(600, unsearched(true)).length / 4);
  });

  test('the elements of blocks not placed are found in their HTML, those placed are not, before and after scrolling', () => {
    const { blocks, state } = virtualArticle();
    const pictured = (line: number) => `<p data-line="${line}"><img data-rel-src="${line}.png"></p>`;
    const html = longHtml()
      .replace(paragraph(2, 40 + 2 * 10), pictured(2))
      .replace(paragraph(900, 40 + (900 % 7) * 10), pictured(900));
    blocks.replace(html, tableOf(html)).step();
    const sources = () => blocks.unplacedElements('img', 'data-rel-src').map((image) => image.getAttribute('data-rel-src'));
    expect(sources()).toEqual(['900.png']);
    state.scrollTop = blocks.offsetOf(900);
    blocks.fill();
    expect(sources()).toEqual(['2.png']);
  });

  test('placing everything, as printing does, leaves no block out', () => {
    const { root, blocks, state, spacer } = virtualArticle();
    blocks.replace(longHtml(), tableOf(longHtml())).step();
    state.scrollTop = blocks.offsetOf(500);
    blocks.fill();
    blocks.placeAll();
    expect(root.children).toHaveLength(1_000);
    expect(spacer('previous') + spacer('next')).toBe(0);
  });

  test('a footnote far down is placed by its id in its part of the notes, numbered as in the whole, its back-link found', () => {
    const { root, blocks } = virtualArticle();
    blocks.replace(...rendered(notes(3_000))).step();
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
  test.each([
    ['the footnotes', notes(1_500)],
    ['an ordered list starting at 3', lines(...Array.from({ length: 2_500 }, (_, i) => `${i + 3}. item ${i}: ${'word '.repeat(10)}`))],
    ['a bullet list with nested lists', lines(...Array.from({ length: 1_500 }, (_, i) => `- item ${i}: ${'word '.repeat(10)}\n  - nested ${i}\n    1. deeper`))],
  ])('%s: its parts, placed apart, hold its items as the whole does, numbers and ids', (_name, text) => {
    const root = document.createElement('article');
    const blocks = new ArticleBlocks(root);
    const [html, table] = rendered(text);
    expect(html.length).toBeGreaterThan(PLACE_ALL_CHARS);
    blocks.replace(html, table).step();
    blocks.placeAll();
    const parts = [...root.querySelectorAll(':scope > [data-list-part], :scope > section > [data-list-part]')].filter((list) => list.matches('ol, ul'));
    expect(parts.length).toBeGreaterThan(2);
    const whole = parse(html).content;
    const itemsOf = (list: Element | null) => {
      const numbers = numbersOf(list);
      return [...(list?.children ?? [])].map((item, index) => ({ html: item.outerHTML, number: numbers[index] }));
    };
    const top = (content: ParentNode) => [...content.querySelectorAll('ol, ul')].filter((list) => !list.parentElement?.closest('ol, ul'));
    expect(parts.flatMap(itemsOf)).toEqual(top(whole).flatMap(itemsOf));
    const ids = (content: ParentNode) => [...content.querySelectorAll('[id]')].map((element) => element.id);
    expect(ids(root)).toEqual(ids(whole));
  });

  test('a render short enough to be placed whole keeps its list whole', () => {
    const root = document.createElement('article');
    placeAtOnce(new ArticleBlocks(root).replace(...rendered(notes(400))));
    expect(root.querySelectorAll('.footnotes-list')).toHaveLength(1);
  });

  test.each([
    ['typed at the start, keeps every part', (text: string) => `Typed. ${text}`, 1],
    ['inside a note, places its list again', (text: string) => text.replace('Note 200: word', 'Note 200: changed'), null],
  ])('an edit %s, and the article matches a full render', (_name, edit, placed) => {
    const text = notes(1_500);
    expect(render(text).html.length).toBeGreaterThan(PLACE_ALL_CHARS);
    const { root, placed: replaced } = apply(text, edit(text));
    if (placed !== null) expect(replaced).toHaveLength(placed);
    else expect(replaced.length).toBeGreaterThan(2);
    const items = (content: ParentNode) => [...content.querySelectorAll('li')].map((item) => item.outerHTML);
    expect(items(root)).toEqual(items(parse(render(edit(text)).html).content));
  });
});

describe('a render patched from the one shown', () => {
  test.each([
    ['a word typed', (text: string) => text.replace('First paragraph.', 'First typed paragraph.'), true],
    ['lines added before the rest', (text: string) => text.replace('First paragraph.', 'First paragraph.\n\nNew one.\n\nAnd another.'), true],
    ['a fence opened that a later fence closes', (text: string) => text.replace('Second paragraph.', '```\nSecond paragraph.'), true],
  ])('%s keeps the blocks outside the runs and matches a full render', (_name, edit, kept) => {
    const before = lines(intro, '', outro, '', intro.replace('# Title', '# Again'), '', outro);
    const after = edit(before);
    const render = new IncrementalRender({ boldAsHeadings: false, math: false }, 20);
    render.reset(before);
    const root = document.createElement('article');
    const blocks = new ArticleBlocks(root);
    const last = render.conversion();
    placeAtOnce(blocks.replace(last.html, last.blocks ?? null));
    const task = [...root.querySelectorAll('input.task-checkbox')].at(-1) ?? null;
    let at = 0;
    while (before[at] === after[at]) at++;
    let tail = 0;
    while (tail < before.length - at && before[before.length - 1 - tail] === after[after.length - 1 - tail]) tail++;
    const { replaced, shifts } = render.apply([{ from: at, to: before.length - tail, insert: after.slice(at, after.length - tail) }]);
    const runs = replaced.map((run, index) => ({ ...run, shift: shifts[index] }));
    const next = patchedBlocks(last, runs);
    placeAtOnce(
      blocks.patch(
        next.html,
        next.blocks,
        runs.map(({ from, removed, blocks: added, shift }) => ({ from, removed, added: added.starts.length, shift })),
      ),
    );
    expect(root.innerHTML).toBe(fullRender(after));
    expect(task !== null && root.contains(task)).toBe(kept);
  });
});

describe('heights kept across patched renders', () => {
  const seed = Number(process.env.FC_SEED) || Date.now() % 2 ** 31;
  const metrics = { width: 640, fontSize: 16, lineHeight: 27 };

  test(`place every block where the estimates of the new render put it (fast-check seed ${seed})`, () => {
    // Well over the size placed whole, in blocks of every kind the estimates tell apart.
    const text = Array.from(
      { length: 1_200 },
      (_, n) => `## Part ${n}\n\n${'word '.repeat(10 + (n % 30))}end.\n\n- one\n- two ${n}\n\n\`\`\`ts\nlet a = ${n};\n\`\`\`\n\n| A | B |\n|---|---|\n| ${n} | x |\n`,
    ).join('\n');
    const edit = fc.record({
      at: fc.double({ min: 0, max: 1, noNaN: true }),
      removed: fc.nat({ max: 300 }),
      insert: fc.constantFrom('a', 'word ', '\n', '\n\n', '\n## New\n\n', ''),
    });
    fc.assert(
      fc.property(fc.array(edit, { minLength: 1, maxLength: 6 }), fc.double({ min: 0, max: 1, noNaN: true }), (edits, scroll) => {
        const render = new IncrementalRender({ boldAsHeadings: false, math: false });
        render.reset(text);
        let last = render.conversion();
        let table = last.blocks as BlockTable;
        const root = document.createElement('article');
        document.body.replaceChildren(root);
        const state = { scrollTop: 0 };
        // A placed block measures what the current render's shape estimates, so every offset is known without the reader.
        const estimateOf = (index: number) => estimateHeight(tableShape(table, index), metrics);
        const blocks = new ArticleBlocks(root, {
          view: () => ({ top: state.scrollTop, height: 800 }),
          scrollBy: (delta) => (state.scrollTop += delta),
          metrics: () => metrics,
          measure: (placed) =>
            placed.map((nodes) => {
              const first = nodes.find((node) => node instanceof Element) as Element;
              const line = Number((first.matches('[data-line]') ? first : first.querySelector('[data-line]'))?.getAttribute('data-line'));
              return estimateOf(table.lines.indexOf(line));
            }),
        });
        expect(last.html.length).toBeGreaterThan(PLACE_ALL_CHARS);
        blocks.replace(last.html, table).step();
        let length = text.length;
        for (const { at, removed, insert } of edits) {
          state.scrollTop = scroll * blocks.offsetOf(blocks.count);
          blocks.fill();
          const from = Math.floor(at * length);
          const to = Math.min(length, from + removed);
          const { replaced, shifts } = render.apply([{ from, to, insert }]);
          length += insert.length - (to - from);
          const runs = replaced.map((run, index) => ({ ...run, shift: shifts[index] }));
          const next = patchedBlocks(last, runs);
          last = { ...last, ...next };
          table = next.blocks;
          blocks
            .patch(
              next.html,
              table,
              runs.map(({ from: start, removed: gone, blocks: added, shift }) => ({ from: start, removed: gone, added: added.starts.length, shift })),
            )
            .step();
          let offset = 0;
          for (let index = 0; index < table.starts.length; index++) {
            expect(blocks.offsetOf(index)).toBeCloseTo(offset, 6);
            offset += estimateOf(index);
          }
          expect(blocks.offsetOf(blocks.count)).toBeCloseTo(offset, 6);
        }
      }),
      { seed, numRuns: 12 },
    );
  }, 120_000);
});
