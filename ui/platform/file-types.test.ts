import { describe, expect, test } from 'vitest';
import { extensionOf, FILE_TYPES, fileTypeOf, imageMediaType, isSupported, kindOf, nameWithExtension, READ_ONLY_EXTENSIONS, SUPPORTED_EXTENSIONS } from './file-types';

test('the registry rows come in order: Markdown, JSON, XML, then logs, which alone are read-only', () => {
  expect(FILE_TYPES.map((type) => [type.kind, type.label, type.mime, type.readOnly === true])).toEqual([
    ['markdown', 'Markdown', 'text/markdown', false],
    ['json', 'JSON', 'application/json', false],
    ['xml', 'XML', 'application/xml', false],
    ['log', 'Log', 'text/plain', true],
  ]);
  expect(SUPPORTED_EXTENSIONS.slice(0, 8)).toEqual(['md', 'markdown', 'mdown', 'mkd', 'mkdn', 'mdx', 'txt', 'json']);
  expect(SUPPORTED_EXTENSIONS).toHaveLength(20);
  expect(READ_ONLY_EXTENSIONS).toEqual(['log']);
});

describe('extensionOf', () => {
  test.each([
    ['notes.md', 'md'],
    ['NOTES.MD', 'md'],
    ['C:\\Docs\\feed.RSS', 'rss'],
    ['/home/u/archive.tar.gz', 'gz'],
    ['.profile', ''],
    ['/home/u/.config', ''],
    ['dir.v2/readme', ''],
    ['trailing.', ''],
    ['', ''],
  ])('%j → %j', (name, extension) => {
    expect(extensionOf(name)).toBe(extension);
  });
});

describe('kindOf and isSupported', () => {
  test.each([
    ['a.md', 'markdown', true],
    ['a.txt', 'markdown', true],
    ['a.json', 'json', true],
    ['App.csproj', 'xml', true],
    ['web.config', 'xml', true],
    ['app.log', 'log', true],
    ['/var/log/Server.LOG', 'log', true],
    ['app.log.1', 'markdown', false],
    ['picture.png', 'markdown', false],
    ['README', 'markdown', false],
  ] as const)('%s is %s (supported %s)', (name, kind, supported) => {
    expect(kindOf(name)).toBe(kind);
    expect(isSupported(name)).toBe(supported);
  });
});

test('fileTypeOf', () => {
  expect(fileTypeOf('json').extensions).toEqual(['json']);
});

test.each([
  ['notes', 'markdown', 'notes.md'],
  ['notes.txt', 'markdown', 'notes.txt'],
  ['data.md', 'json', 'data.md.json'],
  ['feed.atom', 'xml', 'feed.atom'],
] as const)('nameWithExtension(%s, %s) → %s', (name, kind, expected) => {
  expect(nameWithExtension(name, kind)).toBe(expected);
});

test.each([
  ['img/a b.png', 'image/png'],
  ['PHOTO.JPEG', 'image/jpeg'],
  ['x.jpg', 'image/jpeg'],
  ['icon.svg', 'image/svg+xml'],
  ['favicon.ico', 'image/x-icon'],
  ['a.avif', 'image/avif'],
  ['a.apng', 'image/apng'],
  ['a.bmp', 'image/bmp'],
  ['a.gif', 'image/gif'],
  ['a.webp', 'image/webp'],
  ['a.tiff', 'application/octet-stream'],
  ['dir.png/file', 'application/octet-stream'],
  ['noextension', 'application/octet-stream'],
  ['ends.', 'application/octet-stream'],
])('imageMediaType(%s) → %s', (path, type) => {
  expect(imageMediaType(path)).toBe(type);
});
