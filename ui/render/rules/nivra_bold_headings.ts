import type { MarkdownIt, RendererRule, Token } from 'markdown-it';

/** The heading level a paragraph was promoted to, or null when it stays a paragraph. */
export function promotedLevel(token: Token): number | null {
  const level: unknown = token.meta?.nivraHeadingLevel;
  return typeof level === 'number' ? level : null;
}

/** Gives paragraphs promoted to headings by the structure pass their class when rendered. */
export function install(md: MarkdownIt): void {
  const stock = md.renderer.rules.paragraph_open;
  // The class goes on at render time so that it follows the line mark and the id.
  const render: RendererRule = (tokens, idx, options, env, self) => {
    if (promotedLevel(tokens[idx]) !== null) tokens[idx].attrJoin('class', 'pseudo-heading');
    return stock ? stock(tokens, idx, options, env, self) : self.renderToken(tokens, idx, options);
  };
  md.renderer.rules.paragraph_open = render;
}
