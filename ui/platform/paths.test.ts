import { expect, test } from 'vitest';
import { decodeLink, folderOf, hexUtf8, lastComponent } from './paths';

test.each([
  ['/home/u/notes.md', 'notes.md'],
  ['C:\\Users\\u\\notes.md', 'notes.md'],
  ['mixed/dir\\file.md', 'file.md'],
  ['/home/u/', '/home/u/'],
  ['plain.md', 'plain.md'],
])('lastComponent(%j) → %j', (path, name) => {
  expect(lastComponent(path)).toBe(name);
});

test.each([
  ['/home/u/notes.md', '/home/u'],
  ['C:\\Users\\notes.md', 'C:\\Users'],
  ['/notes.md', '/notes.md'],
  ['notes.md', 'notes.md'],
])('folderOf(%j) → %j', (path, folder) => {
  expect(folderOf(path)).toBe(folder);
});

test('hexUtf8 writes two lower-case digits per UTF-8 byte', () => {
  expect(hexUtf8('/tmp/ä b.md')).toBe('2f746d702fc3a420622e6d64');
  expect(hexUtf8('')).toBe('');
});

test.each([
  ['img/a%20b.png?v=2#x', 'img/a b.png'],
  ['docs/guide.md#install', 'docs/guide.md'],
  ['bad%zzescape.png', 'bad%zzescape.png'],
  ['%E6%97%A5.md', '日.md'],
  ['?only-query', ''],
])('decodeLink(%j) → %j', (target, decoded) => {
  expect(decodeLink(target)).toBe(decoded);
});
