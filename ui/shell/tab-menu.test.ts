import { describe, expect, it } from 'vitest';
import { stepAmongEnabled, wrapStep } from './list-walk';
import { placeMenu, tabMenuItems, type TabMenuFacts } from './tab-menu';

const facts = (changes: Partial<TabMenuFacts> = {}): TabMenuFacts => ({
  openDocuments: 3,
  isLast: false,
  hasFile: true,
  canShowInFolder: true,
  closedTabs: 1,
  ...changes,
});

const shortcutOf = (id: string) => `keys of ${id}`;

const offered = (changes: Partial<TabMenuFacts>) =>
  tabMenuItems(facts(changes), shortcutOf).map((item) => `${item.groupStart ? '| ' : ''}${item.label}${item.enabled ? '' : ' (disabled)'}`);

describe('tab menu items', () => {
  it.each<[string, Partial<TabMenuFacts>, string[]]>([
    [
      'a file among others',
      {},
      ['Close', 'Close other tabs', 'Close tabs to the right', 'Close saved tabs', '| Copy file path', 'Show in file manager', '| Reopen closed tab'],
    ],
    [
      'the last tab',
      { isLast: true },
      ['Close', 'Close other tabs', 'Close tabs to the right (disabled)', 'Close saved tabs', '| Copy file path', 'Show in file manager', '| Reopen closed tab'],
    ],
    [
      'the only document',
      { openDocuments: 1, isLast: true },
      [
        'Close',
        'Close other tabs (disabled)',
        'Close tabs to the right (disabled)',
        'Close saved tabs',
        '| Copy file path',
        'Show in file manager',
        '| Reopen closed tab',
      ],
    ],
    [
      'a document without a file, nothing closed yet',
      { hasFile: false, closedTabs: 0 },
      ['Close', 'Close other tabs', 'Close tabs to the right', 'Close saved tabs', '| Reopen closed tab (disabled)'],
    ],
    [
      'a platform that cannot show files',
      { canShowInFolder: false },
      ['Close', 'Close other tabs', 'Close tabs to the right', 'Close saved tabs', '| Copy file path', '| Reopen closed tab'],
    ],
  ])('%s', (_name, changes, labels) => {
    expect(offered(changes)).toEqual(labels);
  });

  it('shows the keys of the commands that close and reopen', () => {
    const keys = tabMenuItems(facts(), shortcutOf)
      .filter((item) => item.keys)
      .map((item) => [item.label, item.keys]);
    expect(keys).toEqual([
      ['Close', 'keys of file.close'],
      ['Reopen closed tab', 'keys of tab.reopen'],
    ]);
  });
});

describe('menu placement', () => {
  const viewport = { width: 1000, height: 800 };
  const menu = { width: 230, height: 300 };
  it.each([
    ['at the point when it fits', { x: 100, y: 50 }, menu, { left: 100, top: 50 }],
    ['fits exactly 8 px from the edges', { x: 762, y: 492 }, menu, { left: 762, top: 492 }],
    ['moved left near the right edge', { x: 900, y: 50 }, menu, { left: 762, top: 50 }],
    ['never left of 8', { x: 900, y: 50 }, { width: 1200, height: 300 }, { left: 8, top: 50 }],
    ['upwards near the bottom', { x: 100, y: 700 }, menu, { left: 100, top: 400 }],
    ['never above 8', { x: 100, y: 700 }, { width: 230, height: 780 }, { left: 100, top: 8 }],
  ])('%s', (_name, point, size, placed) => {
    expect(placeMenu(point, size, viewport)).toEqual(placed);
  });
});

describe('walking the entries', () => {
  const enabled = [true, false, true, true, false];
  it.each<[number, 1 | -1, number]>([
    [-1, 1, 0],
    [-1, -1, 3],
    [0, 1, 2],
    [3, 1, 0],
    [0, -1, 3],
    [2, -1, 0],
  ])('from %i by %i lands on %i, skipping disabled ones', (from, step, to) => {
    expect(stepAmongEnabled(enabled, from, step)).toBe(to);
  });

  it('finds nothing when nothing is enabled', () => {
    expect(stepAmongEnabled([false, false], 0, 1)).toBe(-1);
  });

  it.each<[number, 1 | -1, number, number]>([
    [0, 1, 3, 1],
    [2, 1, 3, 0],
    [0, -1, 3, 2],
    [0, 1, 0, -1],
  ])('option %i by %i among %i is %i', (from, step, count, to) => {
    expect(wrapStep(from, step, count)).toBe(to);
  });
});
