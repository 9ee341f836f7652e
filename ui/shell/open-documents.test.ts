import { describe, expect, it } from 'vitest';
import { rankDocuments, type ListedDocument } from './open-documents';

const docs: ListedDocument[] = [
  { name: 'notes.md', path: '/home/ann/notes.md' },
  { name: 'readme.md', path: '/home/ann/report/readme.md' },
  { name: 'report.md', path: '/home/ann/drafts/report.md' },
  { name: 'Untitled.md', path: null },
  { name: 'config.json', path: '/etc/app/config.json' },
];

const ranked = (query: string) => rankDocuments(docs, query).map((doc) => doc.name);

describe('ranking open documents', () => {
  it.each([
    ['an empty query lists all in tab order', '  ', ['notes.md', 'readme.md', 'report.md', 'Untitled.md', 'config.json']],
    ['a name match comes before a folder-only match', 'report', ['report.md', 'readme.md']],
    ['a document without a file matches by its name', 'untitled', ['Untitled.md']],
    ['the folder alone finds a document', 'etc/app', ['config.json']],
    ['scattered word starts match', 'rm', ['readme.md', 'report.md']],
    ['nothing matching drops all', 'zebra', []],
  ])('%s', (_name, query, names) => {
    expect(ranked(query)).toEqual(names);
  });

  it('keeps tab order between equal scores', () => {
    const twins: ListedDocument[] = [
      { name: 'a.md', path: '/one/a.md' },
      { name: 'a.md', path: '/two/a.md' },
    ];
    expect(rankDocuments(twins, 'a.md')).toEqual(twins);
  });
});
