import { render } from '@testing-library/svelte';
import { afterEach, expect, test } from 'vitest';
import { Document, MARKDOWN_RENDER_LIMIT } from '../model/document.svelte';
import type { DocumentStats } from '../render/render-result';
import MarkdownStatus from './MarkdownStatus.svelte';

afterEach(() => {
  document.body.innerHTML = '';
});

test.each([
  ['a rendered document', Document.fromText('notes.md', 'text'), { words: 460 } as DocumentStats, ['460 words', '2 min read']],
  ['a document not rendered yet', Document.fromText('notes.md', 'text'), null, ['0 words', '1 min read']],
  ['a document too large to render', Document.fromText('huge.md', 'x'.repeat(MARKDOWN_RENDER_LIMIT + 1)), null, []],
])('the status of %s', (_name, doc, stats, texts) => {
  render(MarkdownStatus, { props: { doc, stats, summary: null } });
  expect([...document.querySelectorAll('span')].map((span) => span.textContent)).toEqual(texts);
});
