import markdownIt, { type MarkdownIt } from 'markdown-it';
import footnote from 'markdown-it-footnote';
import { emptyStats, type RenderEnv, type RenderOptions, type RenderResult } from './render-result';
import * as fence from './rules/fence';
import * as footnoteTail from './rules/footnote_tail';
import * as frontMatter from './rules/front_matter';
import * as image from './rules/image';
import * as linkOpen from './rules/link_open';
import * as nivraStructure from './rules/nivra_structure';
import * as tableWrap from './rules/table_wrap';
import { isSanitizerLoaded, sanitizeHtml } from './sanitizer';

export { loadSanitizer } from './sanitizer';

/** A math plugin bound to its options; it installs itself on a converter. */
export type MathPlugin = (md: MarkdownIt) => void;

let mathPlugin: MathPlugin | null = null;
// Keyed by "math wanted and a plugin registered": at most two converters ever exist.
const converters = new Map<boolean, MarkdownIt>();

// The order matters: the math plugin wraps the fence renderer installed before it, and the
// structure rules must come last to see the final token list.
function buildConverter(withMath: boolean): MarkdownIt {
  const md = markdownIt('default', { html: true, linkify: true, typographer: false, breaks: false });
  frontMatter.install(md);
  md.use(footnote);
  footnoteTail.install(md);
  fence.install(md);
  linkOpen.install(md);
  image.install(md);
  tableWrap.install(md);
  if (withMath && mathPlugin) mathPlugin(md);
  nivraStructure.install(md);
  return md;
}

function converter(withMath: boolean): MarkdownIt {
  let md = converters.get(withMath);
  if (!md) {
    md = buildConverter(withMath);
    converters.set(withMath, md);
  }
  return md;
}

const mathPattern = /\$\$|```math|(^|[^\\$\w])\$(?=[^\s$\d])[^$\n]*[^\s\\$]\$(?![\w$])/m;

/** Whether a text seems to hold math; a dollar sign followed by a digit (a price) does not count. */
export function looksLikeMath(text: string): boolean {
  return mathPattern.test(text);
}

export function isMathLoaded(): boolean {
  return mathPlugin !== null;
}

/** Stores the math plugin; the next math-enabled render builds a fresh converter with it. */
export function registerMathPlugin(plugin: MathPlugin): void {
  mathPlugin = plugin;
  converters.delete(true);
}

function countLines(text: string): number {
  if (text === '') return 0;
  let lines = 1;
  for (let at = text.indexOf('\n'); at >= 0; at = text.indexOf('\n', at + 1)) lines += 1;
  return lines;
}

/**
 * Converts one Markdown text to HTML and collects its outline, statistics and front
 * matter. Raw HTML in the document is sanitized; before the sanitizer is loaded such a
 * document gets no HTML at all and `needsSanitizer`. Converter failures propagate.
 */
export function renderMarkdown(text: string, options: RenderOptions): RenderResult {
  const env: RenderEnv = {
    nivra: {
      boldAsHeadings: options.boldAsHeadings,
      outline: [],
      stats: emptyStats(),
      frontMatter: null,
      hasMermaid: false,
      hasCode: false,
      hasRawHtml: false,
    },
  };
  const output = converter(options.math && mathPlugin !== null).render(text, env);
  const record = env.nivra;
  const withheld = record.hasRawHtml && !isSanitizerLoaded();
  let html = output;
  if (record.hasRawHtml) html = withheld ? '' : sanitizeHtml(output);
  return {
    html,
    outline: record.outline,
    stats: record.stats,
    frontMatter: record.frontMatter,
    hasMermaid: record.hasMermaid,
    hasCode: record.hasCode,
    needsMath: options.math && mathPlugin === null && looksLikeMath(text),
    needsSanitizer: withheld,
    lineCount: countLines(text),
  };
}
