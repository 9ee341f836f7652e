import type { Env } from 'markdown-it';
import type { BlockTable } from './block-table';
import type { Slugs } from './slug';

/** Per-call choices of the Markdown engine. */
export interface RenderOptions {
  /** Treat top-level paragraphs that are one bold line as headings. */
  boldAsHeadings: boolean;
  /** Math rendering wanted. */
  math: boolean;
}

/** One heading of the outline; `line` is the 0-based source line (0 without a line map). */
export interface OutlineEntry {
  id: string;
  text: string;
  level: number;
  line: number;
  pseudo: boolean;
}

/** Counts and 0-based source-line lists of one document. */
export interface DocumentStats {
  words: number;
  codeBlocks: number[];
  tables: number[];
  images: number[];
  diagrams: number[];
  links: number;
  tasks: { done: number; total: number };
}

/** What `renderMarkdown` returns; `html` is empty while `needsSanitizer` is true. */
export interface RenderResult {
  html: string;
  outline: OutlineEntry[];
  stats: DocumentStats;
  frontMatter: string | null;
  hasMermaid: boolean;
  hasCode: boolean;
  needsMath: boolean;
  needsSanitizer: boolean;
  lineCount: number;
  /** The HTML's blocks, when they were cut beside the converter. */
  blocks?: BlockTable;
  /** How the blocks were made from those of an earlier render (`previous`), when they were. */
  patchOf?: { previous: BlockTable; runs: readonly BlockRunShape[] };
}

/**
 * A run of blocks an earlier render's blocks were replaced in: `removed` of them from block
 * `from`, by `added` new ones; the line marks of the blocks after it moved by `shift`.
 */
export interface BlockRunShape {
  from: number;
  removed: number;
  added: number;
  shift: number;
}

/** What the converter returns: a render result whose raw HTML, if any, is not filtered yet. */
export interface Conversion extends Omit<RenderResult, 'needsSanitizer'> {
  /** The document holds raw HTML, so `html` must pass the sanitizer before it is shown. */
  hasRawHtml: boolean;
}

/** What the structure rules collect during one render; it travels in the converter's env. */
export interface StructureRecord {
  boldAsHeadings: boolean;
  outline: OutlineEntry[];
  stats: DocumentStats;
  frontMatter: string | null;
  hasMermaid: boolean;
  hasCode: boolean;
  hasRawHtml: boolean;
  /** Hands out heading ids; one of its own per render unless given. */
  slugger?: Slugs;
  /** The level of the last real heading: before the render (0 at a document's start) and, once done, after it. */
  lastLevel: number;
}

/** The converter environment of one render. */
export interface RenderEnv extends Env {
  nivra: StructureRecord;
  /** Called between reading the blocks and their inline content. */
  nivraInline?: () => void;
}

export function emptyStats(): DocumentStats {
  return { words: 0, codeBlocks: [], tables: [], images: [], diagrams: [], links: 0, tasks: { done: 0, total: 0 } };
}

/** The result shown before anything is rendered, and for an empty document. */
export function emptyRenderResult(): RenderResult {
  return {
    html: '',
    outline: [],
    stats: emptyStats(),
    frontMatter: null,
    hasMermaid: false,
    hasCode: false,
    needsMath: false,
    needsSanitizer: false,
    lineCount: 0,
  };
}
