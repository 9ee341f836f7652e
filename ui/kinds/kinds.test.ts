import { describe, expect, test } from 'vitest';
import { Document, MARKDOWN_RENDER_LIMIT } from '../model/document.svelte';
import { FILE_TYPES } from '../platform/file-types';
import type { DocumentStats, OutlineEntry } from '../render/render-result';
import type { AnalysisSources } from './kind';
import { DOCUMENT_KINDS, documentKind } from './kinds';

const entry = (text: string): OutlineEntry => ({ id: text, text, level: 2, line: 0, pseudo: false });
const stats = { words: 12 } as DocumentStats;
const renderedOutline = [entry('Rendered')];
const publishedOutline = [entry('Published')];

function sources(rendered: object | null, published: object | null): AnalysisSources {
  return {
    rendered: { resultDoc: rendered, result: { outline: renderedOutline, stats } },
    structure: { doc: published, outline: publishedOutline, summary: { valid: true } },
  };
}

describe('document kinds', () => {
  test('every file kind has its record', () => {
    for (const type of FILE_TYPES) expect(documentKind(type.kind).kind).toBe(type.kind);
    expect(Object.keys(DOCUMENT_KINDS).sort()).toEqual(FILE_TYPES.map((type) => type.kind).sort());
  });

  const markdown = Document.fromText('notes.md', '# Title');
  const huge = Document.fromText('huge.md', 'x'.repeat(MARKDOWN_RENDER_LIMIT + 1));
  const json = Document.fromText('data.json', '{}');
  const log = Document.fromText('run.log', '# line');

  test.each([
    ['Markdown before its render', markdown, sources(null, markdown), { outline: [], stats: null, summary: null, pending: true }],
    ['Markdown once rendered', markdown, sources(markdown, null), { outline: renderedOutline, stats, summary: null, pending: false }],
    ['Markdown too large to render', huge, sources(null, null), { outline: [], stats: null, summary: null, pending: false }],
    ['JSON before its parse', json, sources(json, null), { outline: [], stats: null, summary: null, pending: true }],
    ['JSON once published', json, sources(null, json), { outline: publishedOutline, stats: null, summary: { valid: true }, pending: false }],
    ['a log', log, sources(log, log), { outline: [], stats: null, summary: null, pending: false }],
  ])('%s', (_name, doc, given, expected) => {
    expect(documentKind(doc.kind).analysis(doc, given)).toEqual(expected);
  });

  test.each([
    ['Markdown', markdown, true],
    ['Markdown too large to render', huge, false],
    ['JSON', json, false],
    ['a log', log, false],
  ])('%s is converted by the render scheduler: %s', (_name, doc, renders) => {
    expect(documentKind(doc.kind).renders(doc)).toBe(renders);
  });
});
