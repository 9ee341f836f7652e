import type { MarkdownIt, StateCore, Token } from 'markdown-it';

/** One footnote of markdown-it-footnote's list: a referenced label, or an inline footnote's own tokens. */
export interface FootnoteEntry {
  label?: string;
  count?: number;
  content?: string;
  tokens?: Token[];
}

interface FootnoteEnv {
  footnotes?: { list?: FootnoteEntry[] };
  nivraFootnotes?: FootnoteKeeping;
}

/**
 * Where a part of a document converted apart leaves its definitions, for the list built
 * after every part; `start` is the first footnote of its own.
 */
export interface FootnoteKeeping {
  definitions: Map<string, Token[]>;
  start: number;
  /** Its inline footnotes' tokens, carried through the rules after the tail as the whole document's list would be. */
  inline?: { entry: FootnoteEntry; token: Token }[];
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

/**
 * The footnote block's tokens: each footnote of `list`, with the tokens of its definition in
 * `definitions` and its back-references. Produces the same tokens as markdown-it-footnote's
 * own tail, pushing every token onto the one output list, so the cost stays linear in the
 * number of footnotes (the stock rule copies the whole list once per footnote).
 */
export function footnoteBlock(Token: StateCore['Token'], list: readonly FootnoteEntry[], definitions: ReadonlyMap<string, Token[]>, out: Token[] = []): Token[] {
  const paragraph = (entry: FootnoteEntry): Token[] => {
    const open = new Token('paragraph_open', 'p', 1);
    open.block = true;
    const inline = new Token('inline', '', 0);
    inline.children = entry.tokens ?? [];
    inline.content = entry.content ?? '';
    const close = new Token('paragraph_close', 'p', -1);
    close.block = true;
    return [open, inline, close];
  };
  out.push(new Token('footnote_block_open', '', 1));
  list.forEach((entry, id) => {
    const open = new Token('footnote_open', '', 1);
    open.meta = { id, label: entry.label };
    out.push(open);

    const body = entry.tokens ? paragraph(entry) : entry.label ? definitions.get(entry.label) : undefined;
    for (const token of body ?? []) out.push(token);

    // Back-references go inside the last paragraph, so they sit at the end of its text.
    const lastParagraph = out[out.length - 1].type === 'paragraph_close' ? out.pop() : undefined;
    const anchors = entry.count && entry.count > 0 ? entry.count : 1;
    for (let subId = 0; subId < anchors; subId++) {
      const anchor = new Token('footnote_anchor', '', 0);
      anchor.meta = { id, subId, label: entry.label };
      out.push(anchor);
    }
    if (lastParagraph) out.push(lastParagraph);
    out.push(new Token('footnote_close', '', -1));
  });
  out.push(new Token('footnote_block_close', '', -1));
  return out;
}

/** Moves the collected footnotes to the end of the token stream; a part converted apart keeps its definitions for later. */
export function footnote_tail(state: StateCore): void {
  const env = state.env as FootnoteEnv;
  if (!env.footnotes) return;
  const keeping = env.nivraFootnotes;
  if (keeping) {
    keeping.inline = (env.footnotes.list ?? []).slice(keeping.start).flatMap((entry) => {
      if (!entry.tokens) return [];
      const token = new state.Token('inline', '', 0);
      token.children = entry.tokens;
      token.content = entry.content ?? '';
      state.tokens.push(token);
      return [{ entry, token }];
    });
    return;
  }
  const definitions = extractDefinitions(state.tokens);
  const list = env.footnotes.list;
  if (!list) return;
  footnoteBlock(state.Token, list, definitions, state.tokens);
}

// Runs after every rule but the structure pass, so the definitions kept are as the whole
// document's tail would have seen them.
function footnote_keep(state: StateCore): void {
  const kept = (state.env as FootnoteEnv).nivraFootnotes;
  if (!kept) return;
  const inline = kept.inline ?? [];
  state.tokens.length -= inline.length;
  for (const { entry, token } of inline) entry.tokens = token.children ?? [];
  for (const [label, tokens] of extractDefinitions(state.tokens)) kept.definitions.set(label, tokens);
}

/** Replaces markdown-it-footnote's tail rule in place; the plugin must be installed first. */
export function install(md: MarkdownIt): void {
  md.core.ruler.at('footnote_tail', footnote_tail);
}

/** Adds the rule that keeps a part's definitions; installed just before the structure pass. */
export function installKeep(md: MarkdownIt): void {
  md.core.ruler.push('footnote_keep', footnote_keep);
}
