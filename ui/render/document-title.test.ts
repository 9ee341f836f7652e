import { describe, expect, test } from 'vitest';
import { documentTitle } from './document-title';

const options = { boldAsHeadings: false, math: false };

describe('the title of a document', () => {
  test.each([
    ['the front matter’s title', '---\ntitle: Feature tour\nauthor: Ana\n---\n\n# Features\n', 'Feature tour'],
    ['a quoted front matter title', "---\ntitle: 'Feature tour: the second part'\n---\n# Features\n", 'Feature tour: the second part'],
    ['a title folded over lines', '---\ntitle: >\n  Feature\n  tour\n---\n', 'Feature tour'],
    ['a number as title', '---\ntitle: 2027\n---\n', '2027'],
    ['the first heading without a front matter title', '---\nauthor: Ana\n---\n\nIntro.\n\n## Feature tour\n\n# Later\n', 'Feature tour'],
    ['the first heading after broken front matter', '---\ntitle: [unclosed\n---\n\n# Feature tour\n', 'Feature tour'],
    ['an empty front matter title', '---\ntitle: ""\n---\n\n# Feature tour\n', 'Feature tour'],
    ['a heading with emphasis, strong text and code', '# *Feature* **tour** of `nivra`\n', 'Feature tour of nivra'],
    ['a heading with a link and an image', '# The [feature](https://example.com) tour ![logo](logo.png)\n', 'The feature tour logo'],
    ['a Setext heading', 'Feature tour\n============\n', 'Feature tour'],
    ['the file name without headings', 'Just a paragraph.\n', 'features'],
    ['the file name for an empty text', '', 'features'],
  ])('%s', (_case, text, title) => {
    expect(documentTitle(text, 'features.md', options)).toBe(title);
  });

  test('a bold line taken as a heading does not name the document', () => {
    expect(documentTitle('**Not a title**\n\nWords.\n', 'features.md', { ...options, boldAsHeadings: true })).toBe('features');
  });

  test.each([
    ['Untitled.md', 'Untitled'],
    ['.md', 'Document'],
  ])('a text without a title named %s is called %s', (name, title) => {
    expect(documentTitle('Words.\n', name, options)).toBe(title);
  });
});
