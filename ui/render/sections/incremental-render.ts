import type { BlockTable } from '../block-table';
import { convertMarkdown, convertSection } from '../converter';
import { emptyStats, type Conversion, type DocumentStats, type OutlineEntry, type RenderOptions } from '../render-result';
import { HeadingSlugger } from '../slug';
import { SECTION_CHARS, sectionCuts } from './section-cut';

/** One change to a text, in the editor's terms: the range `from`..`to` of the old text replaced by `insert`. */
export interface TextChange {
  from: number;
  to: number;
  insert: string;
}

/** Blocks of the last answer replaced: `removed` blocks from block `from`, by the blocks of `html`. */
export interface BlockReplacement {
  from: number;
  removed: number;
  html: string;
  blocks: BlockTable;
}

/**
 * What changed in the render after a change to the text: the replaced runs of blocks, in
 * order and by the old block numbers, and for the blocks after each run how many lines
 * their marks moved by (the blocks before the first run did not move).
 */
export interface BlockPatch {
  replaced: BlockReplacement[];
  /** For each run, the lines gained by the blocks after it, counting every run before it. */
  shifts: number[];
}

interface Section {
  text: string;
  /** Line feeds in `text`. */
  lines: number;
  conversion: Conversion;
  /** Its own link reference definitions, the first of each label. */
  defines: Map<string, unknown>;
  /** The definitions it looked up, with what it found. */
  seen: Map<string, unknown>;
  /** The texts its headings asked ids for, and the ids they got. */
  asked: string[];
  answered: string[];
  levelBefore: number;
  levelAfter: number;
  /** The elements raw HTML before it left open, and after it; its first block carries on the one before while any are. */
  openBefore: number;
  openAfter: number;
}

// Footnotes are numbered in the order of their first reference through the whole text and
// listed at its end: a text that has any is converted whole.
const footnoteMarks = /\[\^|\^\[/;

function sameDefinition(a: unknown, b: unknown): boolean {
  return JSON.stringify(a) === JSON.stringify(b);
}

// Whether a section's headings get the ids they got, handed out by `slugger` after the
// sections before; they are handed out either way, and taken back when they differ.
function sameIds(section: Section, slugger: HeadingSlugger): boolean {
  if (section.asked.length === 0) return true;
  slugger.begin();
  let same = true;
  section.asked.forEach((text, at) => {
    if (slugger.unique(text) !== section.answered[at]) same = false;
  });
  if (same) slugger.keep();
  else slugger.undo();
  return same;
}

// The blocks a section adds to the whole: its first carries on the one before while raw HTML before it left elements open.
function blockCount(section: Section): number {
  const count = section.conversion.blocks?.starts.length ?? 0;
  return section.openBefore > 0 && count > 0 ? count - 1 : count;
}

function countLineFeeds(text: string): number {
  let count = 0;
  for (let at = text.indexOf('\n'); at >= 0; at = text.indexOf('\n', at + 1)) count += 1;
  return count;
}

/** The HTML with the line marks at `marks` moved by `delta`; read and written by offset. */
function shiftedHtml(html: string, marks: readonly number[], delta: number): string {
  if (delta === 0 || marks.length === 0) return html;
  let out = '';
  let done = 0;
  for (const at of marks) {
    const end = html.indexOf('"', at);
    out += html.slice(done, at) + String(Number(html.slice(at, end)) + delta);
    done = end;
  }
  return out + html.slice(done);
}

/** A section's blocks as they stand in the whole: their HTML, line marks and lines moved to where it starts. */
function placedSection(conversion: Conversion, line: number): { html: string; blocks: BlockTable } {
  const table = conversion.blocks;
  if (!table) return { html: conversion.html, blocks: { starts: [], kinds: [], textLengths: [], rows: [], lines: [], ids: [], idBlocks: [], marks: [], lists: [] } };
  const html = shiftedHtml(conversion.html, table.marks, line);
  if (line === 0) return { html, blocks: table };
  // Offsets after each mark move by the digits the marks before them gained.
  const growth = [0];
  for (const at of table.marks) {
    const value = conversion.html.slice(at, conversion.html.indexOf('"', at));
    growth.push(growth[growth.length - 1] + String(Number(value) + line).length - value.length);
  }
  const moved = (offsets: readonly number[]): number[] => {
    let mark = 0;
    return offsets.map((offset) => {
      while (mark < table.marks.length && table.marks[mark] < offset) mark++;
      return offset + growth[mark];
    });
  };
  const movedLine = (at: number) => (at < 0 ? at : at + line);
  return {
    html,
    blocks: {
      ...table,
      starts: moved(table.starts),
      lines: table.lines.map(movedLine),
      marks: moved(table.marks),
      lists: table.lists.map((cut) => ({ ...cut, body: moved([cut.body])[0], cuts: moved(cut.cuts), cutLines: cut.cutLines.map(movedLine) })),
    },
  };
}

function movedStats(into: DocumentStats, stats: DocumentStats, line: number): void {
  into.words += stats.words;
  into.links += stats.links;
  into.tasks.done += stats.tasks.done;
  into.tasks.total += stats.tasks.total;
  for (const key of ['codeBlocks', 'tables', 'images', 'diagrams'] as const) {
    for (const at of stats[key]) into[key].push(at + line);
  }
}

/**
 * A Markdown document's text kept cut into sections at safe top-level boundaries, each
 * converted on its own. A change converts again only the sections it touches (cut again
 * around it) and those whose conversion depends on what it changed elsewhere: the link
 * reference definitions they use, the ids taken by headings before them, the level of the
 * last heading before them. The joined result equals the conversion of the whole text;
 * line numbers are kept per section from its start and moved when joined. Pure: it runs in
 * the render worker, or wherever the converter does.
 */
export class IncrementalRender {
  readonly #options: RenderOptions;
  readonly #size: number;
  #text = '';
  #sections: Section[] = [];
  /** The whole text converted at once, while it holds footnotes. */
  #whole: Conversion | null = null;
  /** The sections converted since the last answer. */
  #converted = new Set<Section>();

  constructor(options: RenderOptions, size = SECTION_CHARS) {
    this.#options = options;
    this.#size = size;
  }

  get text(): string {
    return this.#text;
  }

  /** How many sections the text is cut into; 1 while it is converted whole. */
  get sectionCount(): number {
    return this.#whole ? 1 : this.#sections.length;
  }

  /** Takes a new text whole. */
  reset(text: string): void {
    this.#text = text;
    this.#whole = null;
    this.#sections = [];
    if (footnoteMarks.test(text)) {
      this.#whole = convertMarkdown(text, this.#options);
      return;
    }
    const { cuts } = sectionCuts(text, 0, 0, this.#size, undefined, this.#options.math);
    const starts = [0, ...cuts];
    this.#sections = starts.map((start, index) => this.#section(text.slice(start, starts[index + 1] ?? text.length)));
    this.#convert(this.#sections.map((_, index) => index));
  }

  /**
   * Applies changes made one after another (each in the positions of the text the ones
   * before it left), and answers the blocks that changed.
   */
  apply(changes: readonly TextChange[]): BlockPatch {
    const old = this.#sections;
    const before = this.#blockCounts();
    const count = this.#whole ? this.#wholeBlockCount() : before.reduce((sum, blocks) => sum + blocks, 0);
    for (const change of changes) this.#change(change);
    if (this.#whole || footnoteMarks.test(this.#text)) {
      this.reset(this.#text);
      return { replaced: [{ from: 0, removed: count, ...this.#joined() }], shifts: [0] };
    }
    this.#converted.clear();
    const kept = new Set(old);
    this.#convert(this.#sections.flatMap((section, index) => (kept.has(section) ? [] : [index])));
    return this.#patch(old, before);
  }

  /** The conversion of the whole text, as `convertMarkdown` gives it. */
  conversion(): Conversion {
    if (this.#whole) return this.#whole;
    const { html, blocks } = this.#joined();
    return { ...this.summary(), html, blocks: html === '' ? undefined : blocks };
  }

  /** The conversion of the whole text but for its HTML and blocks, which take the longest to join. */
  summary(): Omit<Conversion, 'html' | 'blocks'> {
    if (this.#whole) {
      const { html: _html, blocks: _blocks, ...rest } = this.#whole;
      return rest;
    }
    const outline: OutlineEntry[] = [];
    const stats = emptyStats();
    let line = 0;
    let hasMermaid = false;
    let hasCode = false;
    let needsMath = false;
    let hasRawHtml = false;
    for (const section of this.#sections) {
      const { conversion } = section;
      for (const entry of conversion.outline) outline.push({ ...entry, line: entry.line + line });
      movedStats(stats, conversion.stats, line);
      hasMermaid ||= conversion.hasMermaid;
      hasCode ||= conversion.hasCode;
      needsMath ||= conversion.needsMath;
      hasRawHtml ||= conversion.hasRawHtml;
      line += section.lines;
    }
    return {
      outline,
      stats,
      frontMatter: this.#sections[0]?.conversion.frontMatter ?? null,
      hasMermaid,
      hasCode,
      needsMath,
      lineCount: this.#text === '' ? 0 : countLineFeeds(this.#text) + 1,
      hasRawHtml,
    };
  }

  #wholeBlockCount(): number {
    return this.#whole?.blocks?.starts.length ?? 0;
  }

  #blockCounts(): number[] {
    return this.#sections.map(blockCount);
  }

  #joined(): { html: string; blocks: BlockTable } {
    if (this.#whole) {
      const { html, blocks } = this.#whole;
      return { html, blocks: blocks ?? placedSection(this.#whole, 0).blocks };
    }
    return this.#joinedRange(0, this.#sections.length, 0);
  }

  // The sections `from`..`to` joined, the first starting on line `line`.
  #joinedRange(from: number, to: number, line: number): { html: string; blocks: BlockTable } {
    const joined: BlockTable = { starts: [], kinds: [], textLengths: [], rows: [], lines: [], ids: [], idBlocks: [], marks: [], lists: [] };
    const seen = new Set<string>();
    let html = '';
    for (let index = from; index < to; index++) {
      const section = this.#sections[index];
      const placed = placedSection(section.conversion, line);
      const offset = html.length;
      html += placed.html;
      const table = placed.blocks;
      // A first block that carries on the last one before joins it.
      const joins = section.openBefore > 0 && joined.starts.length > 0 && table.starts.length > 0 ? 1 : 0;
      const count = joined.starts.length - joins;
      if (joins) {
        joined.textLengths[count] += table.textLengths[0];
        joined.rows[count] += table.rows[0];
      }
      joined.starts.push(...table.starts.slice(joins).map((at) => at + offset));
      joined.kinds.push(...table.kinds.slice(joins));
      joined.textLengths.push(...table.textLengths.slice(joins));
      joined.rows.push(...table.rows.slice(joins));
      joined.lines.push(...table.lines.slice(joins));
      joined.marks.push(...table.marks.map((at) => at + offset));
      table.ids.forEach((id, at) => {
        if (seen.has(id)) return;
        seen.add(id);
        joined.ids.push(id);
        joined.idBlocks.push(table.idBlocks[at] + count);
      });
      for (const cut of table.lists) joined.lists.push({ ...cut, block: cut.block + count, body: cut.body + offset, cuts: cut.cuts.map((at) => at + offset) });
      line += section.lines;
    }
    return { html, blocks: joined };
  }

  #section(text: string): Section {
    return {
      text,
      lines: countLineFeeds(text),
      conversion: convertMarkdown('', this.#options),
      defines: new Map(),
      seen: new Map(),
      asked: [],
      answered: [],
      levelBefore: -1,
      levelAfter: 0,
      openBefore: 0,
      openAfter: 0,
    };
  }

  // Replaces the text of one change in the sections, cutting them again from the section
  // before the change to the first old boundary after it that still holds.
  #change({ from, to, insert }: TextChange): void {
    const text = this.#text.slice(0, from) + insert + this.#text.slice(to);
    this.#text = text;
    if (this.#whole || this.#sections.length === 0) {
      this.#sections = [this.#section(text)];
      return;
    }
    const sections = this.#sections;
    const starts: number[] = [];
    const lines: number[] = [];
    let start = 0;
    let line = 0;
    for (const section of sections) {
      starts.push(start);
      lines.push(line);
      start += section.text.length;
      line += section.lines;
    }
    let first = 0;
    while (first + 1 < sections.length && starts[first + 1] <= from) first++;
    first = Math.max(0, first - 1);
    let last = first;
    while (last + 1 < sections.length && starts[last + 1] <= to) last++;
    const delta = insert.length - (to - from);
    const oldStarts = new Map<number, number>();
    for (let index = last + 1; index < sections.length; index++) oldStarts.set(starts[index] + delta, index);
    const scanFrom = starts[first];
    let stop = text.length;
    const holds = (at: number) => at >= from + insert.length && oldStarts.has(at);
    const { cuts, stopped } = sectionCuts(
      text,
      scanFrom,
      lines[first],
      this.#size,
      (at) => {
        if (!holds(at)) return false;
        stop = at;
        return true;
      },
      this.#options.math,
    );
    const resume = stopped ? (oldStarts.get(stop) ?? sections.length) : sections.length;
    const end = stopped ? stop : text.length;
    const bounds = [scanFrom, ...cuts.filter((at) => at < end), end];
    const fresh: Section[] = [];
    for (let index = 0; index + 1 < bounds.length; index++) fresh.push(this.#section(text.slice(bounds[index], bounds[index + 1])));
    this.#sections = [...sections.slice(0, first), ...fresh, ...sections.slice(resume)];
  }

  // Converts the sections at `indices`, and then, in passes through the text, every
  // section whose conversion no longer holds with what the others define and take: a
  // definition it looked up changed, or the ids handed out or the heading level before it.
  #convert(indices: number[]): void {
    let force = new Set(indices.map((index) => this.#sections[index]));
    for (let round = 0; round < 4 && this.#pass(force); round++) force = new Set();
  }

  // The first definition of each label through the text.
  #definitions(): Map<string, unknown> {
    const first = new Map<string, unknown>();
    for (const section of this.#sections) {
      for (const [label, value] of section.defines) if (!first.has(label)) first.set(label, value);
    }
    return first;
  }

  // One pass; whether it converted anything.
  #pass(force: ReadonlySet<Section>): boolean {
    const definitions = this.#definitions();
    const slugger = new HeadingSlugger();
    let level = 0;
    let open = 0;
    let converted = false;
    this.#sections.forEach((section, index) => {
      // The ids are checked first, so that a section found fresh has handed its ids out.
      const stale =
        !sameIds(section, slugger) ||
        force.has(section) ||
        section.levelBefore !== level ||
        section.openBefore !== open ||
        [...section.seen].some(([label, value]) => !sameDefinition(definitions.get(label), value));
      if (stale) {
        this.#convertOne(index, slugger, level, open);
        converted = true;
      }
      level = section.levelAfter;
      open = section.openAfter;
    });
    return converted;
  }

  // Converts one section after the sections before it left `slugger`, `level` and `open` elements.
  #convertOne(index: number, slugger: HeadingSlugger, level: number, open: number): void {
    const section = this.#sections[index];
    const asked: string[] = [];
    const answered: string[] = [];
    const slugs = {
      unique: (text: string) => {
        const slug = slugger.unique(text);
        asked.push(text);
        answered.push(slug);
        return slug;
      },
    };
    const defines = new Map<string, unknown>();
    const seen = new Map<string, unknown>();
    let inline = false;
    const references = new Proxy(Object.create(null) as Record<string, unknown>, {
      get: (_target, label) => {
        if (typeof label !== 'string') return undefined;
        // While blocks are read, each definition of its own is taken, the first of a label.
        if (!inline) return defines.get(label);
        const value = this.#firstDefinition(index, label, defines);
        seen.set(label, value);
        return value;
      },
      set: (_target, label, value) => {
        if (typeof label === 'string' && !defines.has(label)) defines.set(label, value);
        return true;
      },
    });
    const { conversion, lastLevel, openAfter } = convertSection(section.text, this.#options, {
      references,
      onInline: () => {
        inline = true;
      },
      slugger: slugs,
      lastLevel: level,
      openBefore: open,
    });
    this.#converted.add(section);
    Object.assign(section, { conversion, defines, seen, asked, answered, levelBefore: level, levelAfter: lastLevel, openBefore: open, openAfter });
  }

  // The definition the whole text's conversion finds for a label: the first one through it.
  #firstDefinition(index: number, label: string, own: Map<string, unknown>): unknown {
    for (let at = 0; at < index; at++) {
      const value = this.#sections[at].defines.get(label);
      if (value !== undefined) return value;
    }
    if (own.has(label)) return own.get(label);
    for (let at = index + 1; at < this.#sections.length; at++) {
      const value = this.#sections[at].defines.get(label);
      if (value !== undefined) return value;
    }
    return undefined;
  }

  // The runs of sections new or converted again since `old`, whose sections had `before` blocks each.
  #patch(old: readonly Section[], before: readonly number[]): BlockPatch {
    const oldIndex = new Map(old.map((section, index) => [section, index]));
    // A block raw HTML carries across sections changes with any of them.
    const changed = new Set(this.#sections.filter((section) => !oldIndex.has(section) || this.#converted.has(section)));
    for (let index = 0; index < this.#sections.length; index++) {
      if (changed.has(this.#sections[index]) && this.#sections[index].openBefore > 0 && index > 0) changed.add(this.#sections[index - 1]);
    }
    for (let index = this.#sections.length - 1; index >= 0; index--) {
      if (!changed.has(this.#sections[index])) continue;
      for (let at = index; at > 0 && this.#sections[at].openBefore > 0; at--) changed.add(this.#sections[at - 1]);
    }
    for (let index = 0; index + 1 < this.#sections.length; index++) {
      if (changed.has(this.#sections[index]) && this.#sections[index + 1].openBefore > 0) changed.add(this.#sections[index + 1]);
    }
    const unchanged = (section: Section) => !changed.has(section);
    const replaced: BlockReplacement[] = [];
    const shifts: number[] = [];
    let oldAt = 0;
    let oldBlock = 0;
    let shift = 0;
    let line = 0;
    for (let index = 0; index < this.#sections.length || oldAt < old.length;) {
      const section = this.#sections[index] as Section | undefined;
      if (section && unchanged(section) && oldIndex.get(section) === oldAt) {
        oldBlock += before[oldAt];
        oldAt += 1;
        line += section.lines;
        index += 1;
        continue;
      }
      let end = index;
      while (end < this.#sections.length && !unchanged(this.#sections[end])) end++;
      const nextOld = end < this.#sections.length ? (oldIndex.get(this.#sections[end]) ?? old.length) : old.length;
      let removed = 0;
      let removedLines = 0;
      for (let at = oldAt; at < nextOld; at++) {
        removed += before[at];
        removedLines += old[at].lines;
      }
      let addedLines = 0;
      for (let at = index; at < end; at++) addedLines += this.#sections[at].lines;
      shift += addedLines - removedLines;
      replaced.push({ from: oldBlock, removed, ...this.#joinedRange(index, end, line) });
      shifts.push(shift);
      oldBlock += removed;
      oldAt = nextOld;
      line += addedLines;
      index = end;
    }
    this.#converted.clear();
    return { replaced, shifts };
  }
}
