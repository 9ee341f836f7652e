import { describe, expect, it } from 'vitest';
import { readingProperties } from '../reading-properties';
import { EXPORT_POLICY, escapeExportText, exportPage, exportTitle, type ExportPageParts } from './export-template';

const reading = readingProperties({ font: 'sans', fontSize: 17, lineWidth: 72, spacing: 'comfortable' });

function page(overrides: Partial<ExportPageParts> = {}): string {
  return exportPage({ title: 'notes', reading, styleSheets: ['/* a */', '/* b */', '/* c */'], body: '<p>Hi</p>', ...overrides });
}

describe('title', () => {
  it.each([
    ['notes.md', 'notes'],
    ['.md', 'Document'],
    ['', 'Document'],
    ['archive.tar.gz', 'archive.tar'],
    ['README', 'README'],
    ['ends with dot.', 'ends with dot.'],
    ['v1.2 notes.markdown', 'v1.2 notes'],
  ])('%j is titled %j', (name, title) => {
    expect(exportTitle(name)).toBe(title);
  });

  it('escapes the five characters of markup', () => {
    expect(escapeExportText(`<a href="x">Tom & Jerry's</a>`)).toBe('&lt;a href=&quot;x&quot;&gt;Tom &amp; Jerry&#39;s&lt;/a&gt;');
    expect(page({ title: '<script>alert(1)</script>' })).toContain('<title>&lt;script&gt;alert(1)&lt;/script&gt;</title>');
  });
});

describe('content security policy', () => {
  it('forbids every script and every style sheet or font from elsewhere, and allows pictures from anywhere', () => {
    expect(EXPORT_POLICY).toBe(
      [
        "default-src 'none'",
        "script-src 'none'",
        "style-src 'unsafe-inline'",
        'font-src data:',
        "img-src 'self' data: blob: https: http:",
        "media-src 'self' data: blob: https: http:",
        "object-src 'none'",
        "frame-src 'none'",
        "base-uri 'none'",
        "form-action 'none'",
      ].join('; '),
    );
  });
});

describe('template', () => {
  it('writes every line in the fixed order, with a final line feed', () => {
    expect(page().split('\n')).toEqual([
      '<!doctype html>',
      '<html lang="en" data-theme="light">',
      '<head>',
      '<meta charset="utf-8">',
      `<meta http-equiv="Content-Security-Policy" content="${EXPORT_POLICY}">`,
      '<meta name="viewport" content="width=device-width, initial-scale=1">',
      '<meta name="generator" content="Nivra">',
      '<title>notes</title>',
      '',
      '<style>',
      '/* a */',
      '/* b */',
      '/* c */',
      'body { margin: 0; background: var(--paper); }',
      'main { padding: 48px 24px 96px; }',
      '.markdown-body { --reader-size: 17px; --reader-measure: 72ch; --reader-leading: 1.7; }',
      '.code-toolbar { min-height: 26px; }',
      '@media print { main { padding: 0; } .markdown-body { max-width: none; } }',
      '</style>',
      '</head>',
      '<body>',
      '<main class="markdown-body">',
      '<p>Hi</p>',
      '</main>',
      '</body>',
      '</html>',
      '',
    ]);
  });

  it('writes the math style sheet into the page only when the document has math', () => {
    const lines = page({ mathStyles: '\n.katex { font: 1em KaTeX_Main; }\n' }).split('\n');
    expect(lines.slice(8, 11)).toEqual(['<style>', '.katex { font: 1em KaTeX_Main; }', '</style>']);
    expect(lines[11]).toBe('<style>');
    expect(page()).not.toContain('katex');
  });

  it.each([
    [{ font: 'serif', fontSize: 20, lineWidth: 80, spacing: 'airy' }, 'markdown-body is-serif', '20px', '80ch', '1.9'],
    [{ font: 'sans', fontSize: 13, lineWidth: 50, spacing: 'compact' }, 'markdown-body', '13px', '50ch', '1.5'],
    [{ font: 'sans', fontSize: 26, lineWidth: 110, spacing: 'comfortable' }, 'markdown-body', '26px', '110ch', '1.7'],
  ] as const)('reading settings %j give main class %j and %s, %s, %s', (settings, mainClass, size, measure, leading) => {
    const text = page({ reading: readingProperties(settings) });
    expect(text).toContain(`<main class="${mainClass}">`);
    expect(text).toContain(`.markdown-body { --reader-size: ${size}; --reader-measure: ${measure}; --reader-leading: ${leading}; }`);
  });

  it('puts style sheets and the body on their own lines without blank edges', () => {
    const text = page({ styleSheets: ['\n:root { --a: 1; }\n\n', 'b {}\n', 'c {}'], body: '\n<h1>T</h1>\n<p>x</p>\n' });
    expect(text).toContain('<style>\n:root { --a: 1; }\nb {}\nc {}\nbody {');
    expect(text).toContain('<main class="markdown-body">\n<h1>T</h1>\n<p>x</p>\n</main>');
  });

  it('keeps a run of 600,000 spaces inside the body, and trims it at the edges', () => {
    const spaces = ' '.repeat(600_000);
    const body = `<pre><code>a${spaces}b</code></pre>`;
    expect(page({ body: `\n${body}${spaces}\n` })).toContain(`<main class="markdown-body">\n${body}\n</main>`);
  });
});
