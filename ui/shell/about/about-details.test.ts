import { describe, expect, test } from 'vitest';
import { detailsText, formatTime, launchSteps, NOTICE_PART_LINES, noticeParts, type TimingMark } from './about-details';

test.each([
  [null, 'not measured'],
  [999, '999 ms'],
  [1000, '1.00 s'],
  [1234, '1.23 s'],
  [0, '0 ms'],
])('a time of %s shows as %s', (ms, shown) => {
  expect(formatTime(ms)).toBe(shown);
});

const marks = (entries: [string, number][]): TimingMark[] => entries.map(([step, startTime]) => ({ name: `nivra:${step}`, startTime }));

describe('launch steps', () => {
  test.each([
    [
      'started without a file: the steps end at ready-painted',
      marks([
        ['html', 10],
        ['app-code', 40],
        ['ready', 60],
        ['ready-painted', 80],
        ['tab-opened', 5000],
        ['rendered', 5100],
      ]),
      ['page-start 200', 'html 210', 'app-code 240', 'ready 260', 'ready-painted 280'],
    ],
    [
      'with a launched file: every step up to the first paint, in order',
      marks([
        ['html', 10],
        ['app-code', 40],
        ['paths-received', 50],
        ['ready', 60],
        ['ready-painted', 80],
        ['file-read', 90],
        ['tab-opened', 95],
        ['engine-loaded', 120],
        ['rendered', 150],
        ['on-screen', 151],
        ['painted', 170],
        ['rendered', 4000],
      ]),
      [
        'page-start 200',
        'html 210',
        'app-code 240',
        'ready 260',
        'ready-painted 280',
        'paths-received 250',
        'file-read 290',
        'engine-loaded 320',
        'tab-opened 295',
        'rendered 350',
        'on-screen 351',
        'painted 370',
      ],
    ],
    [
      'a launched file that never showed: no cut-off',
      marks([
        ['html', 10],
        ['paths-received', 50],
        ['ready-painted', 80],
        ['tab-opened', 3000],
      ]),
      ['page-start 200', 'html 210', 'ready-painted 280', 'paths-received 250', 'tab-opened 3200'],
    ],
    ['no marks at all', [], ['page-start 200']],
  ])('%s', (_case, pageMarks, expected) => {
    expect(launchSteps([], { fromLaunch: true }, 200, pageMarks)).toEqual(expected);
  });

  test('the host steps come first, rounded, and steps without a time are left out', () => {
    const steps = launchSteps(
      [
        ['main', 0.4],
        ['window', 12.6],
        ['broken', null],
      ],
      { fromLaunch: true },
      150.2,
      marks([['html', 1.5]]),
    );
    expect(steps).toEqual(['main 0', 'window 13', 'page-start 150', 'html 152']);
  });

  test('counted from page load, the offset is 0', () => {
    expect(launchSteps([], { fromLaunch: false }, 150, marks([['html', 7]]))).toEqual(['page-start 0', 'html 7']);
  });
});

test.each([
  [{ ready: 1234, firstDocument: null, fromLaunch: true }, null, ['Ready: 1.23 s from launch', 'First document: not measured', 'Last Markdown render: none yet']],
  [{ ready: 999, firstDocument: 1500, fromLaunch: false }, 42, ['Ready: 999 ms from page load', 'First document: 1.50 s', 'Last Markdown render: 42 ms']],
])('the details text for %o', (snapshot, lastRender, middle) => {
  const text = detailsText({ version: '0.6.3', edition: 'Linux app', snapshot, lastRender, steps: ['page-start 0', 'html 3'], userAgent: 'Agent/1' });
  expect(text.split('\n')).toEqual(['Nivra 0.6.3 (Linux app)', ...middle, 'Launch steps (ms): page-start 0, html 3', 'System: Agent/1']);
});

describe('the notices in parts', () => {
  const lines = (count: number, end = '\n') => Array.from({ length: count }, (_, i) => `line ${i + 1}`).join('\n') + end;

  test.each([
    ['an empty text', '', 1],
    ['one line without an end', 'only', 1],
    ['exactly one part', lines(NOTICE_PART_LINES), 1],
    ['one line more', lines(NOTICE_PART_LINES + 1), 2],
    ['many parts, the last without an end', lines(NOTICE_PART_LINES * 3 + 7, ''), 4],
  ])('%s gives the text back whole', (_, text, count) => {
    const parts = noticeParts(text);
    expect(parts).toHaveLength(count);
    expect(parts.join('')).toBe(text);
    for (const part of parts) expect(part.split('\n').filter((line, i, all) => i < all.length - 1 || line !== '').length).toBeLessThanOrEqual(NOTICE_PART_LINES);
  });
});
