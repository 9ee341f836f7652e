import { describe, expect, test } from 'vitest';
import { countsText, duplicateBannerText, duplicatesText, memberCountText, showDuplicateLabel, sizeText } from './status-texts';
import { buildingSummary } from './summary';

describe('status texts', () => {
  test('counts use singular words for exactly one and the locale number format', () => {
    const summary = { ...buildingSummary(''), objects: 1, arrays: 2, keys: 1234, depth: 1 };
    expect(countsText(summary, 'en-US')).toBe('1 object · 2 arrays · 1,234 keys · depth 1');
  });

  test.each([
    [0, '0 B'],
    [1023, '1023 B'],
    [1024, '1.0 KB'],
    [1536, '1.5 KB'],
    [1024 * 1024, '1.0 MB'],
    [100 * 1024 * 1024, '100.0 MB'],
  ])('%i bytes read %j', (bytes, text) => {
    expect(sizeText(bytes)).toBe(text);
  });

  test('duplicate texts', () => {
    expect(duplicatesText(1)).toBe('1 duplicate key');
    expect(duplicatesText(3)).toBe('3 duplicate keys');
    expect(duplicateBannerText(1)).toBe('A key appears twice');
    expect(duplicateBannerText(2)).toBe('2 keys appear more than once');
    expect(showDuplicateLabel(0, 1)).toBe('Show');
    expect(showDuplicateLabel(1, 2)).toBe('Show (2 of 2)');
    expect(memberCountText(true, 1)).toBe('1 key');
    expect(memberCountText(false, 0)).toBe('0 items');
  });
});
