import { describe, expect, test } from 'vitest';
import { DEFAULT_SETTINGS, normalizeSettings } from './settings-record';

describe('normalizeSettings', () => {
  test.each([
    ['fontSize 40 is clamped to 26', { fontSize: 40 }, { fontSize: 26 }],
    ['fontSize 12 is clamped to 13', { fontSize: 12 }, { fontSize: 13 }],
    ['fontSize as text is the default', { fontSize: '18' }, { fontSize: 17 }],
    ['lineWidth 73.4 rounds to 73', { lineWidth: 73.4 }, { lineWidth: 73 }],
    ['lineWidth 73.5 rounds to 74', { lineWidth: 73.5 }, { lineWidth: 74 }],
    ['lineWidth 200 is clamped to 110', { lineWidth: 200 }, { lineWidth: 110 }],
    ['outlineWidth infinite is the default', { outlineWidth: Infinity }, { outlineWidth: 272 }],
    ['outlineWidth NaN is the default', { outlineWidth: NaN }, { outlineWidth: 272 }],
    ['outlineWidth 100 is clamped to 200', { outlineWidth: 100 }, { outlineWidth: 200 }],
    ['a theme outside the list is system', { theme: 'neon' }, { theme: 'system' }],
    ['sepia is kept', { theme: 'sepia' }, { theme: 'sepia' }],
    ['font serif is kept', { font: 'serif' }, { font: 'serif' }],
    ['font in another case is the default', { font: 'Serif' }, { font: 'sans' }],
    ['spacing airy is kept', { spacing: 'airy' }, { spacing: 'airy' }],
    ['spacing unknown is the default', { spacing: 'loose' }, { spacing: 'comfortable' }],
    ['a boolean field with text is the default', { renderMath: 'false' }, { renderMath: true }],
    ['a boolean field with a number is the default', { remoteImages: 1 }, { remoteImages: false }],
    ['booleans are kept', { boldAsHeadings: true, outlineVisible: false }, { boldAsHeadings: true, outlineVisible: false }],
  ])('%s', (_name, input, expected) => {
    expect(normalizeSettings(input)).toEqual({ ...DEFAULT_SETTINGS, ...expected });
  });

  test.each([null, undefined, 'text', 42, []])('%j gives the defaults', (input) => {
    expect(normalizeSettings(input)).toEqual(DEFAULT_SETTINGS);
  });

  test('drops unknown fields and keeps the seventeen in order', () => {
    const normalized = normalizeSettings({ extra: 1, theme: 'dark' });
    expect(Object.keys(normalized)).toEqual([
      'theme',
      'font',
      'fontSize',
      'lineWidth',
      'spacing',
      'boldAsHeadings',
      'renderMath',
      'renderDiagrams',
      'remoteImages',
      'autoReload',
      'editorWrap',
      'editorLineNumbers',
      'checkSpelling',
      'reopenDocuments',
      'vimKeys',
      'outlineVisible',
      'outlineWidth',
    ]);
  });
});
