import fc from 'fast-check';
import { describe, expect, test } from 'vitest';
import { checkProperty, propertySeed } from '../../platform/property-check';
import { convertMarkdown } from '../converter';
import type { Conversion } from '../render-result';
import { patchedBlocks } from '../block-patch';
import { IncrementalRender, type TextChange } from './incremental-render';

const plain = { boldAsHeadings: false, math: false };

// Pieces that open and close what runs across blank lines, define and use references and
// footnotes, and repeat headings, so that edits move the safe boundaries and the things spanning them.
const pieces = [
  '# Intro',
  '## Intro',
  'Intro\n===',
  'A paragraph with *emphasis* and `code`.',
  'Lazy\ncontinued line',
  '- one\n- two',
  '1. first\n\n   still first',
  '> quoted\nlazy',
  '```js\nlet a = 1;\n```',
  '```',
  '~~~',
  '<div>',
  '</div>',
  '<!-- open',
  '-->',
  '<script>',
  '</script>',
  '    indented code',
  '| a | b |\n|---|---|\n| 1 | 2 |',
  '***',
  '[ref]: https://example.org/one',
  '[ref]: https://example.org/two "Title"',
  'See [ref] and [Ref][].',
  '[other]: /local.md',
  'Go [there][other].',
  '- [ ] task',
  '- [x] done',
  '![pic](img.png)',
  'https://example.org/link',
  'A note[^a] and another[^b].',
  'Again[^a], twice[^a].',
  'An inline note^[said *here*] and ^[a second].',
  '[^a]: The first note.',
  '[^b]: The second note,\n\n    with a paragraph of its own.',
  '[^a]: A later definition of the first.',
  '[^c]: Never referenced.',
  'A missing note[^d].',
  '**Bold line**',
  '$$',
  'Text $x$ here',
  '---\ntitle: x\n---',
  'Words words words.',
  '',
];
const piece = fc.constantFrom(...pieces);
const documents = fc.array(piece, { minLength: 1, maxLength: 16 }).map((parts) => parts.join('\n\n'));

const change = (text: string) =>
  fc
    .tuple(
      fc.nat(text.length),
      fc.nat(40),
      fc.oneof(
        piece.map((inserted) => `\n\n${inserted}\n\n`),
        piece,
        fc.constantFrom('\n', '\n\n', 'x', ' ', '`', '<', '>', '- ', '#', '[^a]', '[^b]', '^[n]', '[^a]: '),
      ),
    )
    .map(([from, length, insert]): TextChange => ({ from, to: Math.min(text.length, from + length), insert }));

function applied(text: string, { from, to, insert }: TextChange): string {
  return text.slice(0, from) + insert + text.slice(to);
}

function expectSame(actual: Conversion, text: string, options = plain): void {
  const whole = convertMarkdown(text, options);
  expect(actual.html).toBe(whole.html);
  expect(actual.outline).toEqual(whole.outline);
  expect(actual.stats).toEqual(whole.stats);
  expect(actual.frontMatter).toBe(whole.frontMatter);
  expect([actual.hasMermaid, actual.hasCode, actual.needsMath, actual.hasRawHtml, actual.lineCount]).toEqual([
    whole.hasMermaid,
    whole.hasCode,
    whole.needsMath,
    whole.hasRawHtml,
    whole.lineCount,
  ]);
  expect(actual.blocks?.starts).toEqual(whole.blocks?.starts);
  expect(actual.blocks?.lines).toEqual(whole.blocks?.lines);
  expect(actual.blocks?.marks).toEqual(whole.blocks?.marks);
}

const fixtures = Object.entries(import.meta.glob<string>('../fixtures/hostile/*.md', { query: '?raw', import: 'default', eager: true }));

// A generated document: sections of headings, paragraphs, lists, code and references.
const generated = fc
  .array(fc.tuple(fc.constantFrom('Alpha', 'Beta', 'Alpha'), fc.nat(3), fc.array(piece, { maxLength: 4 })), { minLength: 1, maxLength: 10 })
  .map((parts) => parts.map(([title, level, body]) => [`${'#'.repeat(level + 1)} ${title}`, ...body].join('\n\n')).join('\n\n'));

describe('the text converted in sections', () => {
  test.each(fixtures)(`%s, edited at random, equals the whole text converted at once (seed ${propertySeed()})`, (_name, text) => {
    checkProperty(
      fc.property(fc.array(fc.integer(), { minLength: 1, maxLength: 6 }), (seeds) => {
        const render = new IncrementalRender(plain, 200);
        render.reset(text);
        let current = text;
        for (const seed of seeds) {
          const edits = fc.sample(change(current), { seed, numRuns: 1 });
          render.apply(edits);
          current = applied(current, edits[0]);
          expectSame(render.conversion(), current);
        }
      }),
      20,
    );
  });

  test(`generated documents, several changes at once, equal the whole text converted at once (seed ${propertySeed()})`, () => {
    checkProperty(
      fc.property(generated, fc.array(fc.integer(), { minLength: 1, maxLength: 4 }), fc.boolean(), (text, seeds, boldAsHeadings) => {
        const options = { boldAsHeadings, math: false };
        const render = new IncrementalRender(options, 60);
        render.reset(text);
        let current = text;
        const changes: TextChange[] = [];
        for (const seed of seeds) {
          const [edit] = fc.sample(change(current), { seed, numRuns: 1 });
          changes.push(edit);
          current = applied(current, edit);
        }
        render.apply(changes);
        expectSame(render.conversion(), current, options);
      }),
      300,
    );
  });

  test(`after every edit equals the whole text converted at once (seed ${propertySeed()})`, () => {
    checkProperty(
      fc.property(
        documents.chain((text) => fc.tuple(fc.constant(text), fc.array(fc.integer(), { minLength: 1, maxLength: 8 }))),
        fc.boolean(),
        ([text, seeds], boldAsHeadings) => {
          const options = { boldAsHeadings, math: false };
          const render = new IncrementalRender(options, 30);
          render.reset(text);
          expectSame(render.conversion(), text, options);
          let current = text;
          for (const seed of seeds) {
            const [edit] = fc.sample(change(current), { seed, numRuns: 1 });
            render.apply([edit]);
            current = applied(current, edit);
            expect(render.text).toBe(current);
            expectSame(render.conversion(), current, options);
          }
        },
      ),
      300,
    );
  });

  // With footnotes the block listing them, rebuilt after every edit, is a second run.
  test.each([
    ['without footnotes', () => '', 1],
    ['with footnotes', (index: number) => ` A note[^n${index}] and one inline^[of part ${index}].\n\n[^n${index}]: Defined in part ${index}.\n`, 2],
  ])('cuts a long text %s into many sections and converts again only the one an edit touches', (_name, notes, runs) => {
    const text = Array.from({ length: 200 }, (_, index) => `## Part ${index % 50}\n\nWords of part ${index}.${notes(index)}\n`).join('\n');
    const render = new IncrementalRender(plain, 200);
    render.reset(text);
    expect(render.sectionCount).toBeGreaterThan(20);
    const at = text.indexOf('Words of part 120.');
    const patch = render.apply([{ from: at, to: at, insert: 'Some ' }]);
    expect(patch.replaced).toHaveLength(runs);
    expect(patch.replaced[0].removed).toBeLessThan((render.conversion().blocks?.starts.length ?? 0) / 10);
    expect(patch.shifts).toEqual(Array.from({ length: runs }, () => 0));
    expectSame(render.conversion(), applied(text, { from: at, to: at, insert: 'Some ' }));
  });

  test.each([
    ['a definition added far after its use', 'See [site].\n\n', '\n\n[site]: https://example.org'],
    ['a heading that takes an id before a later one', '## Part 3\n\n', ''],
  ])('%s converts the sections that depend on it again', (_name, head, tail) => {
    const body = Array.from({ length: 100 }, (_, index) => `## Part ${index}\n\nText ${index}.\n`).join('\n');
    const render = new IncrementalRender(plain, 100);
    render.reset(body);
    const text = head + body + tail;
    const patch = render.apply([
      { from: body.length, to: body.length, insert: tail },
      { from: 0, to: 0, insert: head },
    ]);
    expectSame(render.conversion(), text);
    expect(patch.replaced.length).toBeGreaterThan(0);
  });

  test(`a patch applied to the blocks before gives the blocks after (seed ${propertySeed()})`, () => {
    checkProperty(
      fc.property(documents, fc.array(fc.integer(), { minLength: 1, maxLength: 5 }), (text, seeds) => {
        const render = new IncrementalRender(plain, 30);
        render.reset(text);
        let last: Pick<Conversion, 'html' | 'blocks'> = render.conversion();
        let current = text;
        for (const seed of seeds) {
          const [edit] = fc.sample(change(current), { seed, numRuns: 1 });
          const { replaced, shifts } = render.apply([edit]);
          current = applied(current, edit);
          last = patchedBlocks(
            last,
            replaced.map((run, index) => ({ ...run, shift: shifts[index] })),
          );
          const whole = convertMarkdown(current, plain);
          expect(last.html).toBe(whole.html);
          expect(last.blocks).toEqual(whole.blocks ?? { starts: [], kinds: [], textLengths: [], rows: [], lines: [], ids: [], idBlocks: [], marks: [], lists: [] });
        }
      }),
      300,
    );
  });
});
