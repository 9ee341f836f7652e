import type { StateCore } from 'markdown-it';
import { plainText } from '../plain-text';
import type { RenderEnv } from '../render-result';
import { HeadingSlugger } from '../slug';
import { startLine } from '../token-line';
import { promotedLevel } from './nivra_bold_headings';

/** Gives headings and promoted paragraphs unique ids and lists them, in document order, as the outline. */
export function nivra_outline(state: StateCore): void {
  const outline = (state.env as RenderEnv).nivra.outline;
  const tokens = state.tokens;
  const slugger = new HeadingSlugger();
  for (let i = 0; i < tokens.length; i++) {
    const token = tokens[i];
    if (token.type === 'heading_open') {
      const inline = tokens[i + 1];
      const text = inline?.type === 'inline' ? plainText(inline) : '';
      const id = `h-${slugger.unique(text)}`;
      token.attrSet('id', id);
      outline.push({ id, text: text || '(untitled)', level: Number(token.tag.slice(1)), line: startLine(token), pseudo: false });
    } else if (token.type === 'paragraph_open') {
      const level = promotedLevel(token);
      if (level === null) continue;
      const text = plainText(tokens[i + 1]);
      const id = `h-${slugger.unique(text)}`;
      token.attrSet('id', id);
      outline.push({ id, text, level, line: startLine(token), pseudo: true });
    }
  }
}
