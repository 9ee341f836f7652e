import { describe, expect, test } from 'vitest';
import { underArgumentLimit } from '../render/argument-limit';
import { ArticleBlocks, type Placement } from './article-blocks';
import { renderMarkdown } from '../render/engine';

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

function apply(before: string, after: string) {
  const root = document.createElement('article');
  const blocks = new ArticleBlocks(root);
  placeAtOnce(blocks.replace(render(before).html));
  const earlier = new Set(root.children);
  const placed = placeAtOnce(blocks.update(render(after).html, render(after).lineCount - render(before).lineCount));
  const kept = [...root.children].filter((element) => earlier.has(element));
  return { root, placed, kept };
}

describe('a new render replaces only the blocks that changed', () => {
  test.each([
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
