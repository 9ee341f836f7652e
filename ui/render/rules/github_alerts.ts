import type { MarkdownIt, RendererRule, StateCore, Token } from 'markdown-it';
import githubAlerts from 'markdown-it-github-alerts';
import { escapeHtml } from '../escape-html';

/**
 * The plugin closes an alert at the first quote end after its start, which is a nested
 * quote's end when the alert holds one; this gives that end back to the nested quote and
 * closes the alert at its own level. It also puts the alert's classes on its token, so the
 * renderer writes them with the token's other attributes, and hides the paragraph that held
 * only the marker.
 */
export function github_alerts_close(state: StateCore): void {
  const tokens = state.tokens;
  for (let i = 0; i < tokens.length; i++) {
    const open = tokens[i];
    if (open.type !== 'alert_open') continue;
    open.attrJoin('class', `markdown-alert markdown-alert-${String(open.meta?.type)}`);
    const [paragraph, inline, paragraphEnd] = tokens.slice(i + 1, i + 4);
    if (paragraph?.type === 'paragraph_open' && inline.content === '' && paragraphEnd?.type === 'paragraph_close') {
      paragraph.hidden = true;
      paragraphEnd.hidden = true;
    }
    let taken: Token | null = null;
    for (let j = i + 1; j < tokens.length; j++) {
      const token = tokens[j];
      if (token.type === 'alert_close' && token.level !== open.level) taken ??= token;
      if (token.nesting !== -1 || token.level !== open.level) continue;
      if (token.type === 'blockquote_close' && taken) {
        Object.assign(taken, { type: 'blockquote_close', tag: 'blockquote' });
        Object.assign(token, { type: 'alert_close', tag: 'div' });
      }
      break;
    }
  }
}

// The plugin writes the text after the marker into the markup as the title unescaped, and
// leaves out the token's attributes; the icons are its fixed markup.
const alert_open: RendererRule = (tokens, idx, options, _env, self) => {
  const meta = tokens[idx].meta;
  const title = escapeHtml(String(meta?.title));
  return `${self.renderToken(tokens, idx, options)}<p class="markdown-alert-title">${String(meta?.icon)}${title}</p>\n`;
};

export function install(md: MarkdownIt): void {
  md.use(githubAlerts);
  md.core.ruler.after('github-alerts', 'github_alerts_close', github_alerts_close);
  md.renderer.rules.alert_open = alert_open;
}
