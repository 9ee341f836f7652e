import type { MarkdownIt, RendererRule, StateCore, Token } from 'markdown-it';
import { isBoldLine } from '../bold-line';
import type { RenderEnv } from '../render-result';

const maxHeadingLevel = 6;

/** The heading level a paragraph was promoted to, or null when it stays a paragraph. */
export function promotedLevel(token: Token): number | null {
  const level: unknown = token.meta?.nivraHeadingLevel;
  return typeof level === 'number' ? level : null;
}

/**
 * When the document asks for it, promotes top-level paragraphs that are one bold line to
 * headings one level below the last real heading. Only the level is decided here: the
 * outline gives promoted paragraphs their ids, and the renderer their class.
 */
export function nivra_bold_headings(state: StateCore): void {
  if (!(state.env as RenderEnv).nivra.boldAsHeadings) return;
  const tokens = state.tokens;
  let lastLevel = 0;
  let footnoteDepth = 0;
  for (let i = 0; i < tokens.length; i++) {
    const token = tokens[i];
    switch (token.type) {
      case 'heading_open':
        lastLevel = Number(token.tag.slice(1));
        break;
      case 'footnote_open':
        footnoteDepth += 1;
        break;
      case 'footnote_close':
        footnoteDepth -= 1;
        break;
      case 'paragraph_open': {
        // Inline footnotes build their paragraphs at level 0, hence the footnote depth.
        const inline = tokens[i + 1];
        if (token.level !== 0 || footnoteDepth > 0) break;
        if (inline?.type !== 'inline' || !isBoldLine(inline)) break;
        token.meta = { ...token.meta, nivraHeadingLevel: lastLevel === 0 ? 1 : Math.min(lastLevel + 1, maxHeadingLevel) };
        break;
      }
    }
  }
}

/** Gives promoted paragraphs their class when rendered; the core rule is installed with the structure passes. */
export function install(md: MarkdownIt): void {
  const stock = md.renderer.rules.paragraph_open;
  // The class goes on at render time so that it follows the line mark and the id.
  const render: RendererRule = (tokens, idx, options, env, self) => {
    if (promotedLevel(tokens[idx]) !== null) tokens[idx].attrJoin('class', 'pseudo-heading');
    return stock ? stock(tokens, idx, options, env, self) : self.renderToken(tokens, idx, options);
  };
  md.renderer.rules.paragraph_open = render;
}
