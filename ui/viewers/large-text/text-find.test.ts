import fc from 'fast-check';
import { describe, expect, test } from 'vitest';
import { checkAsyncProperty } from '../../platform/property-check';
import { PieceText } from '../../text/piece-text';
import { findInText, TextFind, type TextFindEnvironment } from './text-find.svelte';

const env = { now: () => 0, pause: () => Promise.resolve() };
const never = () => false;

async function spans(text: string | PieceText, query: string, chunk?: number): Promise<[number, number][]> {
  const found = await findInText(text, query, env, never, chunk);
  return found!.starts.map((start, index) => [start, found!.ends[index]]);
}

describe('findInText', () => {
  test.each<[string, string, [number, number][]]>([
    [
      'Error at 10\nerror again\nERROR',
      'error',
      [
        [0, 5],
        [12, 17],
        [24, 29],
      ],
    ],
    [
      'aaaa',
      'aa',
      [
        [0, 2],
        [2, 4],
      ],
    ],
    ['GET /a?b=(1) [x]', '(1) [x]', [[9, 16]]],
    ['no match here', 'absent', []],
    ['anything', '', []],
    ['Straße STRASSE', 'straße', [[0, 6]]],
  ])('%j for %j', async (text, query, expected) => {
    expect(await spans(text, query)).toEqual(expected);
  });

  test('reads a text held as pieces without joining it, across the pieces', async () => {
    const text = new PieceText(['line one ERR', 'OR\nline two error\n']);
    expect(await spans(text, 'error')).toEqual([
      [9, 14],
      [24, 29],
    ]);
  });

  test('gives way to the page between slices and stops when cancelled', async () => {
    let clock = 0;
    let pauses = 0;
    let cancel = false;
    const slow = {
      now: () => (clock += 20),
      pause: () => {
        pauses++;
        cancel = pauses === 2;
        return Promise.resolve();
      },
    };
    expect(await findInText('x'.repeat(64), 'x', slow, () => cancel, 8)).toBeNull();
    expect(pauses).toBe(2);
  });

  // Cutting the text into chunks must find what one search over the whole text finds.
  test('chunked search equals one search of the whole text', async () => {
    const letters = fc.constantFrom('a', 'A', 'b', '\n', 'é', 'É', '.', '(', '😀');
    await checkAsyncProperty(
      fc.asyncProperty(
        fc.array(letters, { maxLength: 80 }),
        fc.array(letters, { minLength: 1, maxLength: 4 }),
        fc.integer({ min: 1, max: 9 }),
        async (text, query, chunk) => {
          const whole = text.join('');
          const needle = query.join('');
          expect(await spans(whole, needle, chunk)).toEqual(await spans(whole, needle, whole.length + 1));
        },
      ),
      300,
    );
  });
});

function finder(text: string) {
  const shown: [number, number][] = [];
  const environment: TextFindEnvironment = { ...env, show: (from, to) => shown.push([from, to]), later: (_ms, run) => (run(), () => undefined) };
  const find = new TextFind(environment);
  find.setText(text);
  return { find, shown, settle: () => new Promise((resolve) => setTimeout(resolve, 0)) };
}

describe('TextFind', () => {
  test('steps through the matches both ways, round the ends, and counts them', async () => {
    const { find, shown, settle } = finder('warn\ninfo\nWARN\nwarn');
    expect(find.counter).toBe('');
    find.search('warn');
    await settle();
    expect(find.counter).toBe('1 of 3');
    find.next();
    find.next();
    find.next();
    find.previous();
    expect(shown).toEqual([
      [0, 4],
      [10, 14],
      [15, 19],
      [0, 4],
      [15, 19],
    ]);
    expect(find.counter).toBe('3 of 3');
    find.search('nothing');
    await settle();
    expect(find.counter).toBe('No matches');
  });

  test('a text that grew is searched again, staying at the match the user was at', async () => {
    const { find, shown, settle } = finder('a warn\nb warn\n');
    find.search('warn');
    await settle();
    find.next();
    find.setText('a warn\nb warn\nc warn\n');
    await settle();
    expect(find.counter).toBe('2 of 3');
    // Growing does not move the view to the match.
    expect(shown).toEqual([
      [2, 6],
      [9, 13],
    ]);
  });
});
