import type { MarkdownIt, StateBlock, RendererRule } from 'markdown-it';
import { escapeHtml } from '../escape-html';

const openingFence = /^---[ \t]*$/;
const closingFence = /^(---|\.\.\.)[ \t]*$/;
// A comment or a key followed by a colon: enough to tell YAML from a rule and a paragraph.
const yamlStart = /^[ \t]*(#|["']?[\p{L}\p{N}_][\p{L}\p{N}_ .\-"']*:(\s|$))/u;

function rawLine(state: StateBlock, line: number): string {
  return state.src.slice(state.bMarks[line], state.eMarks[line]);
}

/** Block rule: a YAML block fenced by "---" at the very top of the document. */
export function front_matter(state: StateBlock, startLine: number, endLine: number, silent: boolean): boolean {
  if (startLine !== 0 || state.level !== 0 || state.blkIndent !== 0) return false;
  if (!openingFence.test(rawLine(state, 0))) return false;

  let closing = -1;
  let firstFilled: string | null = null;
  for (let line = 1; line < endLine; line++) {
    const text = rawLine(state, line);
    if (closingFence.test(text)) {
      closing = line;
      break;
    }
    if (firstFilled === null && text.trim() !== '') firstFilled = text;
  }
  if (closing < 0 || firstFilled === null || !yamlStart.test(firstFilled)) return false;
  if (silent) return true;

  const inner: string[] = [];
  for (let line = 1; line < closing; line++) inner.push(rawLine(state, line));
  const token = state.push('front_matter', '', 0);
  token.block = true;
  token.markup = '---';
  token.map = [0, closing + 1];
  token.content = inner.join('\n');
  state.line = closing + 1;
  return true;
}

const renderFrontMatter: RendererRule = (tokens, idx) => {
  const content = escapeHtml(tokens[idx].content);
  return '<details class="front-matter" data-line="0"><summary>Document properties</summary>' + `<pre><code>${content}</code></pre></details>\n`;
};

/** Front matter is shown collapsed and never interpreted. */
export function install(md: MarkdownIt): void {
  md.block.ruler.before('table', 'front_matter', front_matter);
  md.renderer.rules.front_matter = renderFrontMatter;
}
