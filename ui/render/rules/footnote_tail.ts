import type { MarkdownIt, StateCore, Token } from 'markdown-it';

interface FootnoteEntry {
  label?: string;
  count?: number;
  content?: string;
  tokens?: Token[];
}

interface FootnoteEnv {
  footnotes?: { list?: FootnoteEntry[] };
}

// Takes the definitions' tokens out of the stream, keyed by label, compacting the stream in
// place. A stack keeps a definition nested in another one (inside a block quote, say) apart
// from its parent.
function extractDefinitions(tokens: Token[]): Map<string, Token[]> {
  const definitions = new Map<string, Token[]>();
  const open: { label: string; tokens: Token[] }[] = [];
  let kept = 0;
  for (const token of tokens) {
    if (token.type === 'footnote_reference_open') {
      open.push({ label: String(token.meta?.label), tokens: [] });
    } else if (token.type === 'footnote_reference_close') {
      const done = open.pop();
      if (done) definitions.set(done.label, done.tokens);
    } else if (open.length > 0) {
      open[open.length - 1].tokens.push(token);
    } else {
      tokens[kept++] = token;
    }
  }
  tokens.length = kept;
  return definitions;
}

function inlineFootnoteBody(state: StateCore, entry: FootnoteEntry): Token[] {
  const open = new state.Token('paragraph_open', 'p', 1);
  open.block = true;
  const inline = new state.Token('inline', '', 0);
  inline.children = entry.tokens ?? [];
  inline.content = entry.content ?? '';
  const close = new state.Token('paragraph_close', 'p', -1);
  close.block = true;
  return [open, inline, close];
}

/**
 * Moves the collected footnotes to the end of the token stream, producing the same tokens
 * as markdown-it-footnote's own tail. Every token is pushed onto the one output list, so
 * the cost stays linear in the number of footnotes (the stock rule copies the whole list
 * once per footnote).
 */
export function footnote_tail(state: StateCore): void {
  const env = state.env as FootnoteEnv;
  if (!env.footnotes) return;
  const definitions = extractDefinitions(state.tokens);
  const list = env.footnotes.list;
  if (!list) return;

  const out = state.tokens;
  out.push(new state.Token('footnote_block_open', '', 1));
  list.forEach((entry, id) => {
    const open = new state.Token('footnote_open', '', 1);
    open.meta = { id, label: entry.label };
    out.push(open);

    const body = entry.tokens ? inlineFootnoteBody(state, entry) : entry.label ? definitions.get(entry.label) : undefined;
    for (const token of body ?? []) out.push(token);

    // Back-references go inside the last paragraph, so they sit at the end of its text.
    const lastParagraph = out[out.length - 1].type === 'paragraph_close' ? out.pop() : undefined;
    const anchors = entry.count && entry.count > 0 ? entry.count : 1;
    for (let subId = 0; subId < anchors; subId++) {
      const anchor = new state.Token('footnote_anchor', '', 0);
      anchor.meta = { id, subId, label: entry.label };
      out.push(anchor);
    }
    if (lastParagraph) out.push(lastParagraph);
    out.push(new state.Token('footnote_close', '', -1));
  });
  out.push(new state.Token('footnote_block_close', '', -1));
}

/** Replaces markdown-it-footnote's tail rule in place; the plugin must be installed first. */
export function install(md: MarkdownIt): void {
  md.core.ruler.at('footnote_tail', footnote_tail);
}
