import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { renderMarkdown } from '../../render/engine';

const sample = readFileSync(join(__dirname, 'welcome.md'), 'utf8');

describe('the sample document', () => {
  const result = renderMarkdown(sample, { boldAsHeadings: false, math: false });

  it('walks through what the reader shows, section by section, in order', () => {
    expect(result.outline.map((entry) => `${entry.level} ${entry.text}`)).toEqual([
      '1 Welcome to Nivra',
      '2 Reading comfortably',
      '3 Links and footnotes',
      '2 Formatting',
      '2 Tables',
      '2 Code',
      '2 Task lists',
      '2 Diagrams',
      '2 Math',
      '2 Documents without headings',
      '2 Images',
      '2 Your files stay yours',
    ]);
  });

  it('carries front matter, a table, code, a diagram, one ticked task of three and an image', () => {
    expect(result.frontMatter).toContain('title: Welcome to Nivra');
    expect(result.stats.tables).toHaveLength(1);
    expect(result.stats.codeBlocks).toHaveLength(2);
    expect(result.stats.diagrams).toHaveLength(1);
    expect(result.stats.tasks).toEqual({ done: 1, total: 3 });
    expect(result.stats.images).toHaveLength(1);
  });

  it('has a bold line that the reader takes as a heading when asked to', () => {
    const bold = renderMarkdown(sample, { boldAsHeadings: true, math: false });
    expect(bold.outline.map((entry) => entry.text)).toContain('A bold line on its own counts as a heading');
  });
});
