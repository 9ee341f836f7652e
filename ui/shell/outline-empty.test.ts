import { render } from '@testing-library/svelte';
import { afterEach, describe, expect, test } from 'vitest';
import { documentKind } from '../kinds/kinds';
import type { KindParts } from '../kinds/kind';
import { Document, MARKDOWN_RENDER_LIMIT } from '../model/document.svelte';
import { TabStore } from '../model/tabs.svelte';
import { SettingsStore } from '../settings/settings.svelte';
import { jsonOutlineNote } from '../viewers/json/outline';
import { xmlOutlineNote } from '../viewers/xml/outline';
import { outlineEmptyNote } from './outline-empty';
import OutlinePane from './OutlinePane.svelte';
import { UiState } from './ui-state.svelte';

afterEach(() => {
  document.body.innerHTML = '';
});

type NoteParts = Pick<KindParts, 'outlineNote'>;
const markdown = documentKind('markdown').parts as KindParts;
const text = documentKind('log').parts as KindParts;
const json: NoteParts = { outlineNote: jsonOutlineNote };
const xml: NoteParts = { outlineNote: xmlOutlineNote };
const headings = [
  'No headings in this document.',
  'Sections come from lines that start with #. If this file uses bold lines as titles instead, treat bold lines as headings.',
];

/** The empty pane's lines for the document, as a reader sees them. */
function emptyPaneLines(doc: Document, parts: NoteParts | null, summary: unknown): string[] {
  const tabs = new TabStore();
  tabs.add(doc);
  const empty = outlineEmptyNote(doc, parts, summary);
  render(OutlinePane, { props: { entries: [], empty, stats: null, doc, ui: new UiState(tabs), settings: new SettingsStore(null, null) } });
  return [...document.querySelectorAll('.note p')].map((line) => line.textContent!.replace(/\s+/g, ' ').trim());
}

describe('an empty outline says what the kind of document lists', () => {
  test.each([
    ['Markdown', Document.fromText('notes.md', 'Just words.'), markdown, null, headings],
    ['plain text', Document.fromText('notes.txt', 'Just words.'), markdown, null, ['Plain text has no sections.']],
    ['a Markdown text too large to render', Document.fromText('log.md', 'x'.repeat(MARKDOWN_RENDER_LIMIT + 1)), markdown, null, ['Plain text has no sections.']],
    ['a log', Document.fromText('run.log', '# not a heading'), text, null, ['Plain text has no sections.']],
    ['a kind whose parts are still loading', Document.fromText('data.json', '{}'), null, null, ['Plain text has no sections.']],
    [
      'valid JSON without members',
      Document.fromText('data.json', '42'),
      json,
      { valid: true },
      ['No members to list.', 'The contents list the members of the top-level object or array.'],
    ],
    [
      'broken JSON',
      Document.fromText('data.json', '{"a": '),
      json,
      { valid: false },
      ['No contents while the JSON is invalid.', 'Once it is valid, the contents list the members of its top-level object or array.'],
    ],
    [
      'well-formed XML without child elements',
      Document.fromText('feed.xml', '<feed/>'),
      xml,
      { wellFormed: true },
      ['No child elements to list.', 'The contents list the elements inside the root element.'],
    ],
    [
      'broken XML',
      Document.fromText('feed.xml', '<feed>'),
      xml,
      { wellFormed: false },
      ['No contents while the XML is not well-formed.', 'Once it is, the contents list the elements inside its root element.'],
    ],
  ])('%s', (_kind, doc, parts, summary, lines) => {
    expect(emptyPaneLines(doc, parts, summary)).toEqual(lines);
  });

  test('a kind that says nothing leaves the pane without a note', () => {
    expect(emptyPaneLines(Document.fromText('data.json', '[]'), { outlineNote: () => [] }, null)).toEqual([]);
  });
});
