import { describe, expect, test } from 'vitest';
import { documentAddress, menuTarget } from './menu-target';

describe('documentAddress', () => {
  test.each([
    ['other.md', '/home/ann/notes/readme.md', 'file:///home/ann/notes/other.md'],
    ['../pics/a b.png', '/home/ann/notes/readme.md', 'file:///home/ann/pics/a%20b.png'],
    ['sub/page.md#part-two', '/home/ann/notes/readme.md', 'file:///home/ann/notes/sub/page.md#part-two'],
    ['#intro', '/home/ann/notes/readme.md', 'file:///home/ann/notes/readme.md#intro'],
    ['other.md', '/home/ann/my #1 notes/readme.md', 'file:///home/ann/my%20%231%20notes/other.md'],
    ['/etc/hosts', '/home/ann/readme.md', 'file:///etc/hosts'],
    ['https://example.com/x?y=1', '/home/ann/readme.md', 'https://example.com/x?y=1'],
    ['mailto:ann@example.com', '/home/ann/readme.md', 'mailto:ann@example.com'],
    ['//example.com/pic.png', '/home/ann/readme.md', '//example.com/pic.png'],
    ['other.md', null, 'other.md'],
  ])('%s in %s is %s', (written, path, address) => {
    expect(documentAddress(written, path)).toBe(address);
  });
});

describe('menuTarget', () => {
  function element(html: string): Element {
    const holder = document.createElement('div');
    holder.innerHTML = html;
    return holder.querySelector('[data-here]') ?? holder;
  }

  test.each([
    ['text in a link', '<a href="b.md"><em data-here>b</em></a>', { link: 'b.md', image: null }],
    ['a local image', '<img data-here data-rel-src="p.png" src="blob:x">', { link: null, image: 'p.png' }],
    ['a held-back image', '<img data-here data-remote-src="https://e.org/p.png">', { link: null, image: 'https://e.org/p.png' }],
    ['a linked image', '<a href="https://e.org"><img data-here src="data:,"></a>', { link: 'https://e.org', image: 'data:,' }],
    ['plain text', '<p data-here>text</p>', { link: null, image: null }],
  ])('%s', (_what, html, target) => {
    expect(menuTarget(element(html))).toEqual(target);
  });
});
