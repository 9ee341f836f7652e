import markdownIt, { type MarkdownIt, type Token } from 'markdown-it';
import footnote from 'markdown-it-footnote';
import { isMathLoaded, looksLikeMath, registeredMathPlugin, type MathPlugin } from './math-registry';
import { emptyStats, type Conversion, type RenderEnv, type RenderOptions } from './render-result';
import type { Slugs } from './slug';
import * as emoji from './rules/emoji';
import * as fence from './rules/fence';
import * as footnoteTail from './rules/footnote_tail';
import * as frontMatter from './rules/front_matter';
import * as githubAlerts from './rules/github_alerts';
import * as image from './rules/image';
import * as linkOpen from './rules/link_open';
import * as nivraStructure from './rules/nivra_structure';
import * as tableWrap from './rules/table_wrap';
import { renderBlocks } from './token-blocks';

// Built on first use: one without math, and one with the math plugin registered last.
let plainConverter: MarkdownIt | null = null;
let mathConverter: { plugin: MathPlugin; md: MarkdownIt } | null = null;

// The order matters: the math plugin wraps the fence renderer installed before it, and the
// structure rules must come last to see the final token list.
function buildConverter(mathPlugin: MathPlugin | null): MarkdownIt {
  const md = markdownIt('default', { html: true, linkify: true, typographer: false, breaks: false });
  frontMatter.install(md);
  md.use(footnote);
  footnoteTail.install(md);
  fence.install(md);
  linkOpen.install(md);
  image.install(md);
  tableWrap.install(md);
  githubAlerts.install(md);
  emoji.install(md);
  if (mathPlugin) mathPlugin(md);
  footnoteTail.installKeep(md);
  nivraStructure.install(md);
  md.core.ruler.after('block', 'nivra_inline_phase', (state) => (state.env as RenderEnv).nivraInline?.());
  return md;
}

function converter(withMath: boolean): MarkdownIt {
  const plugin = withMath ? registeredMathPlugin() : null;
  if (!plugin) return (plainConverter ??= buildConverter(null));
  if (mathConverter?.plugin !== plugin) mathConverter = { plugin, md: buildConverter(plugin) };
  return mathConverter.md;
}

function countLines(text: string): number {
  if (text === '') return 0;
  let lines = 1;
  for (let at = text.indexOf('\n'); at >= 0; at = text.indexOf('\n', at + 1)) lines += 1;
  return lines;
}

function newEnv(options: RenderOptions): RenderEnv {
  return {
    nivra: {
      boldAsHeadings: options.boldAsHeadings,
      outline: [],
      stats: emptyStats(),
      frontMatter: null,
      hasMermaid: false,
      hasCode: false,
      hasRawHtml: false,
      lastLevel: 0,
    },
  };
}

/** The tokens before the collected footnotes, which follow everything else at the top level. */
function beforeFootnotes(tokens: Token[]): Token[] {
  const at = tokens.findIndex((token) => token.type === 'footnote_block_open' && token.level === 0);
  return at < 0 ? tokens : tokens.slice(0, at);
}

function convert(text: string, options: RenderOptions, firstPart: boolean, context?: SectionContext): SectionConversion {
  const env = newEnv(options);
  if (context) {
    env.references = context.references as RenderEnv['references'];
    env.nivraInline = context.onInline;
    env.nivra.slugger = context.slugger;
    env.nivra.lastLevel = context.lastLevel;
    if (context.footnotes) {
      env.footnotes = { refs: context.footnotes.refs, list: context.footnotes.list };
      env.nivraFootnotes = { definitions: context.footnotes.definitions, start: context.footnotes.list.length };
    }
  }
  const md = converter(options.math);
  const tokens = md.parse(text, env);
  const rendered = renderBlocks(md, firstPart ? beforeFootnotes(tokens) : tokens, env, undefined, context?.openBefore);
  return sectionConversion(rendered, env, {
    frontMatter: env.nivra.frontMatter,
    needsMath: options.math && !isMathLoaded() && looksLikeMath(text),
    lineCount: countLines(text),
  });
}

/** A section's rendered blocks with what the converter's record collected while rendering them. */
function sectionConversion(
  { html, blocks, openAfter }: ReturnType<typeof renderBlocks>,
  env: RenderEnv,
  ofText: Pick<Conversion, 'frontMatter' | 'needsMath' | 'lineCount'>,
): SectionConversion {
  const record = env.nivra;
  const conversion: Conversion = {
    html,
    blocks: html === '' ? undefined : blocks,
    outline: record.outline,
    stats: record.stats,
    hasMermaid: record.hasMermaid,
    hasCode: record.hasCode,
    hasRawHtml: record.hasRawHtml,
    ...ofText,
  };
  return { conversion, lastLevel: record.lastLevel, openAfter };
}

/**
 * Converts one Markdown text to HTML, cut into its blocks, and collects its outline,
 * statistics and front matter.
 * Raw HTML in the document passes through unfiltered; `hasRawHtml` says the HTML needs the
 * sanitizer before it is shown. Touches no page, so it runs in a worker as well. Converter
 * failures propagate.
 */
export function convertMarkdown(text: string, options: RenderOptions): Conversion {
  return convert(text, options, false).conversion;
}

/**
 * Converts the leading part of a text that ends at `end`, a block boundary the rest of the
 * text cannot change (see `firstPartEnd`), for showing while the whole is converted. The
 * footnotes it collected are left out: in the whole document they come after everything else.
 */
export function convertFirstPart(text: string, end: number, options: RenderOptions): Conversion {
  return convert(text.slice(0, end), options, true).conversion;
}

/** What a part of a document converted apart takes from the parts before and after it. */
export interface SectionContext {
  /** The link reference definitions, as the converter reads and writes them. */
  references: Record<string, unknown>;
  /** Told once the blocks are read, before their inline content is. */
  onInline(): void;
  /** The ids handed out before the part. */
  slugger: Slugs;
  /** The level of the last real heading before the part. */
  lastLevel: number;
  /** The elements raw HTML before the part left open. */
  openBefore: number;
  /**
   * The footnotes as the parts before left them, taken on by the part's references; its
   * definitions are kept in `definitions` rather than listed at its end.
   */
  footnotes?: { refs: Record<string, number>; list: footnoteTail.FootnoteEntry[]; definitions: Map<string, Token[]> };
}

/** A part's conversion, with what it leaves to the parts after it. */
export interface SectionConversion {
  conversion: Conversion;
  lastLevel: number;
  openAfter: number;
}

/**
 * Converts one part of a document that starts at a block boundary no construct runs across
 * (see `sectionCuts`), as the whole would convert it but for its line numbers, which count
 * from the part's start. Its footnotes, if any, are converted as if it stood alone.
 */
export function convertSection(text: string, options: RenderOptions, context: SectionContext): SectionConversion {
  return convert(text, options, false, context);
}

/**
 * Converts the footnote block that ends a document converted in parts: the footnotes of
 * `list` with the definitions the parts kept (their lines counted from the document's
 * start), after the headings, heading level and open raw HTML all the parts left.
 */
export function convertFootnoteList(
  list: readonly footnoteTail.FootnoteEntry[],
  definitions: ReadonlyMap<string, Token[]>,
  options: RenderOptions,
  context: Pick<SectionContext, 'slugger' | 'lastLevel' | 'openBefore'>,
): SectionConversion {
  const env = newEnv(options);
  env.nivra.slugger = context.slugger;
  env.nivra.lastLevel = context.lastLevel;
  const md = converter(options.math);
  const state = new md.core.State('', md, env);
  state.tokens = footnoteTail.footnoteBlock(state.Token, list, definitions);
  nivraStructure.nivra_structure(state);
  const rendered = renderBlocks(md, state.tokens, env, undefined, context.openBefore);
  return sectionConversion(rendered, env, { frontMatter: null, needsMath: false, lineCount: 0 });
}
