import { expect, it } from 'vitest';
import { HeadingSlugger, slugify } from './slug';

it.each([
  ['Hello World', 'hello-world'],
  ['A & B', 'a--b'],
  ['  Trim me  ', 'trim-me'],
  ['Ünïcödé Straße', 'ünïcödé-straße'],
  ['Cafe\u0301', 'café'],
  ['snake_case and-hyphen', 'snake_case-and-hyphen'],
  ['Version 2.0: what’s new?', 'version-20-whats-new'],
  ['日本語 見出し', '日本語-見出し'],
  ['!!!', ''],
])('slugify(%j) = %j', (text, expected) => expect(slugify(text)).toBe(expected));

it.each([
  [
    ['Intro', 'Intro', 'Intro'],
    ['intro', 'intro-1', 'intro-2'],
  ],
  [
    ['Intro', 'Intro', 'Intro 1'],
    ['intro', 'intro-1', 'intro-1-1'],
  ],
  [
    ['Intro 1', 'Intro', 'Intro'],
    ['intro-1', 'intro', 'intro-2'],
  ],
  [
    ['', '!!!', 'Section'],
    ['section', 'section-1', 'section-2'],
  ],
])('unique over %j gives %j', (texts, expected) => {
  const slugger = new HeadingSlugger();
  expect(texts.map((text) => slugger.unique(text))).toEqual(expected);
});
