import { describe, expect, it } from 'vitest';
import { isMathLoaded, registerMathPlugin, renderMarkdown } from './engine';
import { loadMath } from './math-loader';

const withMath = { boldAsHeadings: false, math: true };

describe('loadMath', () => {
  it('shares one load and registers the plugin', async () => {
    expect(isMathLoaded()).toBe(false);
    const first = loadMath();
    expect(loadMath()).toBe(first);
    await first;
    expect(isMathLoaded()).toBe(true);
    await expect(loadMath()).resolves.toBeUndefined();
  });

  it('typesets inline, display and fenced math once loaded', () => {
    const result = renderMarkdown('Let $x^2$ be.\n\n$$\n\\sum x\n$$\n\n```math\ny\n```', withMath);
    expect(result.needsMath).toBe(false);
    expect(result.html).toMatch(/<p data-line="0">Let <span class="katex">.*<\/span> be\.<\/p>/);
    expect(result.html.match(/<p class="katex-block">/g)).toHaveLength(2);
    expect(result.html).not.toContain('code-block');
    expect(result.stats.codeBlocks).toEqual([]);
    expect(result.hasCode).toBe(false);
  });

  it('keeps the formula source in heading text but out of the word count', () => {
    const result = renderMarkdown('# Area $\\pi r^2$', withMath);
    expect(result.outline[0].text).toBe('Area \\pi r^2');
    expect(result.stats.words).toBe(1);
  });

  it.each([
    ['$\\frac{1}{$', 'katex-error'],
    ['$$\n\\begin{nonsense}\n$$', 'katex-error'],
  ])('renders invalid math %j as an error element', (text, className) => {
    expect(renderMarkdown(text, withMath).html).toContain(className);
  });

  it('leaves math alone when it is not wanted', () => {
    expect(renderMarkdown('Let $x$ be.', { boldAsHeadings: false, math: false }).html).toBe('<p data-line="0">Let $x$ be.</p>\n');
  });

  it('rebuilds only the math converter when a plugin is registered', () => {
    registerMathPlugin((md) => {
      md.renderer.rules.hr = () => '<hr class="replaced">\n';
    });
    expect(renderMarkdown('---', withMath).html).toBe('<hr class="replaced">\n');
    expect(renderMarkdown('---', { boldAsHeadings: false, math: false }).html).toBe('<hr data-line="0">\n');
  });
});
