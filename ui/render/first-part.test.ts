import { describe, expect, test } from 'vitest';
import { convertFirstPart, convertMarkdown } from './converter';
import { firstPartEnd } from './first-part';

const options = { boldAsHeadings: true, math: false };

/** The text with "‸" marking where the first part should end; no "‸" means no first part. */
function cases(...texts: [name: string, marked: string][]) {
  return texts.map(([name, marked]) => {
    const at = marked.indexOf('‸');
    return { name, text: marked.replace('‸', ''), end: at < 0 ? null : at };
  });
}

describe('firstPartEnd', () => {
  test.each(
    cases(
      ['before the first heading past the minimum', '# One\n\nSome text here.\n\n‸## Two\n\nMore.\n'],
      ['before a paragraph', 'Intro text that runs on.\n\n‸Next paragraph.\n'],
      ['not before indented text, which may continue a list', '- item one long\n\n  still item\n\n‸Next.\n'],
      ['not between the items of a loose list', '- item one long\n\n- item two\n\n‸After.\n'],
      ['after a table', '| a | b |\n|---|---|\n| 1 | 2 |\n\n‸Text.\n'],
      ['not inside a fence', '```\ncode long enough\n\n# not a heading\n```\n\n‸# Real\n'],
      ['not inside a longer fence closed only by its own length', '````\n```\n\nInside.\n````\n\n‸After.\n'],
      ['not inside a tilde fence', '~~~ js\nx\n\nInside\n~~~\n\n‸After\n'],
      ['not inside an HTML comment', '<!-- note long\n\nHidden text\n-->\n\n‸Shown\n'],
      ['not inside a pre block', '<pre>\nlong text\n\nStill pre\n</pre>\n\n‸After\n'],
      ['not inside display math', '$$\nx = y long\n\nz\n$$\n\n‸After\n'],
      ['after one-line display math', '$$x = y long$$\n\n‸After\n'],
      ['not inside front matter', '---\ntitle: long enough\n\nauthor: me\n---\n\n‸Body\n'],
      ['never before the minimum', 'A.\n\nB.\n\n'],
      ['not after a fence that never closes', '```\nlong code\n\nText\n'],
      ['none when a link reference it uses is defined further on', 'See [the guide][g] here.\n\nNext.\n\n[g]: /guide\n'],
      ['none when a shortcut reference it uses is defined further on, in another case', 'See [The  Guide] here.\n\nNext.\n\n[the guide]: /guide\n'],
      ['none when a footnote it uses is defined further on', 'A note[^1] here.\n\nNext.\n\n[^1]: The note.\n'],
      ['none when what it uses is defined further on inside a quote', 'See [g] please.\n\nNext.\n\n> [g]: /guide\n'],
      ['none when what it uses is defined further on inside a list', 'See [g] please.\n\nNext.\n\n- [g]: /guide\n'],
      ['despite definitions further on that it does not use', 'See [a] here.\n\n‸Next.\n\n[b]: /b\n[^c]: note\n'],
      ['with a reference defined in the part itself', '[a]: /a\n\nSee [a] here.\n\n‸Next.\n'],
    ),
  )('$name', ({ text, end }) => {
    expect(firstPartEnd(text, 12, 1000)).toBe(end);
  });

  test('no first part when the safe line comes after the maximum', () => {
    expect(firstPartEnd('# One\n\nText long enough.\n\n## Two\n', 12, 20)).toBeNull();
  });
});

describe('the first part converts to the leading blocks of the whole', () => {
  const texts = [
    '# Title\n\n**Bold line**\n\nText with a note[^1] and [a link](x.md).\n\n## Next\n\n[^1]: Note.\n\nMore **bold**\n',
    '- [x] done\n- [ ] open\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\nAfter the table.\n\n# Tail\n',
    '---\ntitle: t\n---\n\n```mermaid\ngraph TD\n```\n\n<div>\nraw\n</div>\n\nText <b>bold</b>.\n\nNext.\n',
    '# A\n\n# A\n\nText.\n\n# A\n',
  ];
  test.each(texts)('%j', (text) => {
    const end = firstPartEnd(text, 10, 1000);
    expect(end).not.toBeNull();
    const part = convertFirstPart(text, end!, options);
    const whole = convertMarkdown(text, options);
    expect(part.html).not.toBe('');
    expect(whole.html.startsWith(part.html)).toBe(true);
    expect(part.html).not.toContain('footnotes');
  });
});
