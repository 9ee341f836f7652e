import { beforeAll, describe, expect, it } from 'vitest';
import { renderMarkdown } from '../engine';
import { tablePieces, wholeTable } from '../block-table';
import { loadSanitizer, sanitizeHtml } from '../sanitizer';

const render = (text: string) => renderMarkdown(text, { boldAsHeadings: false, math: false });

function parse(html: string): HTMLElement {
  const container = document.createElement('div');
  container.innerHTML = html;
  return container;
}

// The alert's kind, title and body text, and the line mark of each top-level block.
function shape(html: string) {
  const root = parse(html);
  const alert = root.querySelector('.markdown-alert');
  return {
    kind: alert?.className ?? null,
    title: alert?.querySelector(':scope > .markdown-alert-title')?.textContent ?? null,
    icon: alert?.querySelector(':scope > .markdown-alert-title > svg') !== null,
    body: alert ? [...alert.children].slice(1).map((child) => `${child.tagName}:${child.textContent?.replace(/\s+/g, ' ').trim()}`) : [],
    blocks: [...root.children].map((child) => `${child.tagName}@${child.getAttribute('data-line')}`),
  };
}

describe('alerts', () => {
  it.each([
    ['note', '> [!NOTE]\n> Read this.', 'markdown-alert markdown-alert-note', 'Note', ['P:Read this.']],
    ['tip', '> [!TIP]\n> Try this.', 'markdown-alert markdown-alert-tip', 'Tip', ['P:Try this.']],
    ['important', '> [!IMPORTANT]\n> Know this.', 'markdown-alert markdown-alert-important', 'Important', ['P:Know this.']],
    ['warning', '> [!WARNING]\n> Mind this.', 'markdown-alert markdown-alert-warning', 'Warning', ['P:Mind this.']],
    ['caution', '> [!CAUTION]\n> Avoid this.', 'markdown-alert markdown-alert-caution', 'Caution', ['P:Avoid this.']],
    ['lower-case marker', '> [!note]\n> x', 'markdown-alert markdown-alert-note', 'Note', ['P:x']],
    ['text after the marker titles it', '> [!TIP] Shortcut\n> x', 'markdown-alert markdown-alert-tip', 'Shortcut', ['P:x']],
    ['several paragraphs', '> [!NOTE]\n> one\n>\n> two', 'markdown-alert markdown-alert-note', 'Note', ['P:one', 'P:two']],
    ['a nested quote', '> [!NOTE]\n> > inner\n>\n> after', 'markdown-alert markdown-alert-note', 'Note', ['BLOCKQUOTE:inner', 'P:after']],
    [
      'a nested quote, then a nested alert',
      '> [!NOTE]\n> > inner\n>\n> > [!TIP]\n> > hint',
      'markdown-alert markdown-alert-note',
      'Note',
      ['BLOCKQUOTE:inner', 'DIV:Tip hint'],
    ],
  ])('%s', (_, text, kind, title, body) => {
    const result = shape(render(text).html);
    expect(result).toMatchObject({ kind, title, icon: true, body });
    expect(result.blocks).toEqual(['DIV@0']);
  });

  it.each([
    ['unknown kind', '> [!DANGER]\n> x', '[!DANGER]\nx'],
    ['no marker', '> Plain quote', 'Plain quote'],
    ['marker out of a quote', '[!NOTE]\nx', null],
  ])('%s stays as written', (_, text, quoted) => {
    const root = parse(render(text).html);
    expect(root.querySelector('.markdown-alert')).toBeNull();
    expect(root.querySelector('blockquote')?.textContent?.trim() ?? null).toBe(quoted);
  });

  it('is a top-level block with its source line, between others, cut as the parser cuts it', () => {
    const { html, blocks } = render('# Top\n\n> [!WARNING]\n> x\n\nafter');
    expect(shape(html).blocks).toEqual(['H1@0', 'DIV@2', 'P@5']);
    expect(tablePieces(html, blocks ?? wholeTable(html)).map((piece) => parse(piece).children.length)).toEqual([1, 1, 1]);
  });
});

describe('hostile alerts', () => {
  beforeAll(() => loadSanitizer());

  it.each([
    ['markup after the marker', '> [!NOTE]<script>alert(1)</script>'],
    ['an element in the title', '> [!NOTE] <img src=x onerror=alert(1)>\n> body'],
    ['an event handler in the body', '> [!WARNING]\n> <b onclick="alert(1)">x</b>'],
  ])('%s runs nothing', (_, text) => {
    const { html, needsSanitizer } = render(text);
    expect(needsSanitizer).toBe(false);
    const root = parse(html);
    expect(root.querySelector('script, img, [onclick], [onerror]')).toBeNull();
  });

  it('keeps its markup through the sanitizer', () => {
    const html = render('> [!CAUTION]\n> Back up first.\n\n<b>raw</b>').html;
    expect(html).toContain('class="markdown-alert markdown-alert-caution"');
    expect(sanitizeHtml(html)).toBe(html);
  });
});
