import type { Token } from 'markdown-it';
import type { BlockTable } from '../block-table';
import { convertFootnoteList, convertMarkdown, convertSection } from '../converter';
import type { FootnoteEntry } from '../rules/footnote_tail';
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
  /** Its footnote definitions, by label, their lines counted from its start. */
  notes: Map<string, Token[]>;
  /**
   * The footnote labels its references looked up, each with what it found: its number (-1
   * while unnumbered, none while undefined) and its references before.
   */
  noteLooks: Map<string, [number | undefined, number | undefined]>;
  /** The footnotes before it; it goes on numbering from there while it adds any. */
  noteStart: number;
  /** What it left: the footnotes it added, the labels it numbered, and the reference counts of those before it. */
  noteAdded: FootnoteEntry[];
  noteNumbers: [string, number][];
  noteCounts: [number, number | undefined][];
}

/** The footnotes as the sections so far left them. */
interface Notes {
  numbers: Map<string, number>;
  list: FootnoteEntry[];
  /** How many sections define each label. */
  definers: Map<string, number>;
}

// The number a section's reference to `label` finds, and the references to it before.
function noteLook(notes: Notes, label: string): [number | undefined, number | undefined] {
  const number = notes.numbers.get(label) ?? ((notes.definers.get(label) ?? 0) > 0 ? -1 : undefined);
  return [number, number !== undefined && number >= 0 ? notes.list[number]?.count : undefined];
}

// Copies of a definition's tokens, moved down `line` lines; the structure pass writes on them.
function placedTokens(tokens: readonly Token[], line: number): Token[] {
  return tokens.map((token) => {
    const copy = Object.assign(Object.create(Object.getPrototypeOf(token) as object) as Token, token);
    copy.map = token.map && [token.map[0] + line, token.map[1] + line];
    copy.attrs = token.attrs && token.attrs.map(([name, value]) => [name, value]);
    copy.children = token.children && placedTokens(token.children, line);
    return copy;
  });
}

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
 * last heading before them, the footnotes numbered and counted before them. Footnotes are
 * listed after the last section, from the definitions the sections keep. The joined result equals the conversion of the whole text;
 * line numbers are kept per section from its start and moved when joined. Pure: it runs in
 * the render worker, or wherever the converter does.
 */
export class IncrementalRender {
  readonly #options: RenderOptions;
  readonly #size: number;
  #text = '';
  #sections: Section[] = [];
  /** The footnote block that ends the text, while it has footnotes: listed again after every change. */
  #list: Section | null = null;
  /** The sections converted since the last answer. */
  #converted = new Set<Section>();
  /** The footnotes the last pass left after the last section. */
  #notes: Notes = { numbers: new Map(), list: [], definers: new Map() };

  constructor(options: RenderOptions, size = SECTION_CHARS) {
    this.#options = options;
    this.#size = size;
  }

  get text(): string {
    return this.#text;
  }

  /** How many sections the text is cut into. */
  get sectionCount(): number {
    return this.#sections.length;
  }

  /** Takes a new text whole. */
  reset(text: string): void {
    this.#text = text;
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
    const old = this.#parts();
    const oldList = this.#list;
    const before = old.map(blockCount);
    const kept = new Set(this.#sections);
    for (const change of changes) this.#change(change);
    this.#converted.clear();
    this.#convert(this.#sections.flatMap((section, index) => (kept.has(section) ? [] : [index])));
    return this.#patch(old, before, oldList);
  }

  /** The conversion of the whole text, as `convertMarkdown` gives it. */
  conversion(): Conversion {
    const { html, blocks } = this.#joined();
    return { ...this.summary(), html, blocks: html === '' ? undefined : blocks };
  }

  /** The conversion of the whole text but for its HTML and blocks, which take the longest to join. */
  summary(): Omit<Conversion, 'html' | 'blocks'> {
    const outline: OutlineEntry[] = [];
    const stats = emptyStats();
    let line = 0;
    let hasMermaid = false;
    let hasCode = false;
    let needsMath = false;
    let hasRawHtml = false;
    for (const section of this.#parts()) {
      const { conversion } = section;
      // The footnote block's lines count from the text's start.
      const from = section === this.#list ? 0 : line;
      for (const entry of conversion.outline) outline.push({ ...entry, line: entry.line + from });
      movedStats(stats, conversion.stats, from);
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

  // The sections and the footnote block after them.
  #parts(): Section[] {
    return this.#list ? [...this.#sections, this.#list] : this.#sections;
  }

  #joined(): { html: string; blocks: BlockTable } {
    return this.#joinedRange(0, this.#parts().length, 0);
  }

  // The sections `from`..`to` joined, the first starting on line `line`.
  #joinedRange(from: number, to: number, line: number): { html: string; blocks: BlockTable } {
    const joined: BlockTable = { starts: [], kinds: [], textLengths: [], rows: [], lines: [], ids: [], idBlocks: [], marks: [], lists: [] };
    const seen = new Set<string>();
    let html = '';
    const parts = this.#parts();
    for (let index = from; index < to; index++) {
      const section = parts[index];
      // The footnote block's lines count from the text's start.
      const placed = placedSection(section.conversion, section === this.#list ? 0 : line);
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
      notes: new Map(),
      noteLooks: new Map(),
      noteStart: 0,
      noteAdded: [],
      noteNumbers: [],
      noteCounts: [],
    };
  }

  // Replaces the text of one change in the sections, cutting them again from the section
  // before the change to the first old boundary after it that still holds.
  #change({ from, to, insert }: TextChange): void {
    const text = this.#text.slice(0, from) + insert + this.#text.slice(to);
    this.#text = text;
    if (this.#sections.length === 0) {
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
    this.#listNotes();
  }

  // Lists the footnotes the last pass numbered, each with the last definition of its label.
  #listNotes(): void {
    const { list } = this.#notes;
    if (list.length === 0) {
      this.#list = null;
      return;
    }
    const last = new Map<string, { tokens: Token[]; line: number }>();
    const slugger = new HeadingSlugger();
    let line = 0;
    for (const section of this.#sections) {
      for (const [label, tokens] of section.notes) last.set(label, { tokens, line });
      for (const text of section.asked) slugger.unique(text);
      line += section.lines;
    }
    const definitions = new Map<string, Token[]>();
    const entries = list.map((entry) => {
      const found = entry.label === undefined ? undefined : last.get(entry.label);
      if (found && entry.label !== undefined) definitions.set(entry.label, placedTokens(found.tokens, found.line));
      return entry.tokens ? { ...entry, tokens: placedTokens(entry.tokens, 0) } : entry;
    });
    const end = this.#sections[this.#sections.length - 1] as Section | undefined;
    const { conversion, openAfter } = convertFootnoteList(entries, definitions, this.#options, {
      slugger,
      lastLevel: end?.levelAfter ?? 0,
      openBefore: end?.openAfter ?? 0,
    });
    this.#list = { ...this.#section(''), conversion, openBefore: end?.openAfter ?? 0, openAfter };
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
    const notes: Notes = { numbers: new Map(), list: [], definers: new Map() };
    for (const section of this.#sections) {
      for (const label of section.notes.keys()) notes.definers.set(label, (notes.definers.get(label) ?? 0) + 1);
    }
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
        [...section.seen].some(([label, value]) => !sameDefinition(definitions.get(label), value)) ||
        (section.noteAdded.length > 0 && section.noteStart !== notes.list.length) ||
        [...section.noteLooks].some(([label, [number, count]]) => {
          const [now, nowCount] = noteLook(notes, label);
          return now !== number || nowCount !== count;
        });
      if (stale) {
        this.#convertOne(index, slugger, level, open, notes);
        converted = true;
      } else {
        for (const [label, number] of section.noteNumbers) notes.numbers.set(label, number);
        for (const [number, count] of section.noteCounts) notes.list[number].count = count;
        for (const entry of section.noteAdded) notes.list.push({ ...entry });
      }
      level = section.levelAfter;
      open = section.openAfter;
    });
    this.#notes = notes;
    return converted;
  }

  // Converts one section after the sections before it left `slugger`, `level` and `open` elements.
  #convertOne(index: number, slugger: HeadingSlugger, level: number, open: number, notes: Notes): void {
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
    // Footnote labels are known through the whole text before any reference is read; a
    // section's own come from its blocks, the others' from their last conversion.
    const ownNotes = new Set<string>();
    const noteLooks = new Map<string, [number | undefined, number | undefined]>();
    const noteNumbers: [string, number][] = [];
    const noteStart = notes.list.length;
    const definedElsewhere = (label: string) => (notes.definers.get(label) ?? 0) > (section.notes.has(label) ? 1 : 0);
    const refs = new Proxy(Object.create(null) as Record<string, number>, {
      get: (_target, key) => {
        if (typeof key !== 'string' || !key.startsWith(':')) return undefined;
        const label = key.slice(1);
        const number = notes.numbers.get(label) ?? (ownNotes.has(label) || definedElsewhere(label) ? -1 : undefined);
        if (inline && !noteLooks.has(label)) noteLooks.set(label, [number, number !== undefined && number >= 0 ? notes.list[number]?.count : undefined]);
        return number;
      },
      set: (_target, key, value: number) => {
        if (typeof key !== 'string' || !key.startsWith(':')) return true;
        const label = key.slice(1);
        if (!inline) ownNotes.add(label);
        else {
          notes.numbers.set(label, value);
          noteNumbers.push([label, value]);
        }
        return true;
      },
    });
    const kept = new Map<string, Token[]>();
    const { conversion, lastLevel, openAfter } = convertSection(section.text, this.#options, {
      references,
      onInline: () => {
        inline = true;
      },
      slugger: slugs,
      lastLevel: level,
      openBefore: open,
      footnotes: { refs, list: notes.list, definitions: kept },
    });
    for (const label of section.notes.keys()) notes.definers.set(label, (notes.definers.get(label) ?? 0) - 1);
    for (const label of kept.keys()) notes.definers.set(label, (notes.definers.get(label) ?? 0) + 1);
    const noteCounts: [number, number | undefined][] = [];
    for (const [number] of noteLooks.values()) {
      if (number !== undefined && number >= 0 && number < noteStart) noteCounts.push([number, notes.list[number]?.count]);
    }
    this.#converted.add(section);
    Object.assign(section, {
      conversion,
      defines,
      seen,
      asked,
      answered,
      levelBefore: level,
      levelAfter: lastLevel,
      openBefore: open,
      openAfter,
      notes: kept,
      noteLooks,
      noteStart,
      noteAdded: notes.list.slice(noteStart).map((entry) => ({ ...entry })),
      noteNumbers,
      noteCounts,
    });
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

  // The runs of sections new or converted again since `old`, whose sections had `before` blocks
  // each and ended with `oldList`, the footnote block then.
  #patch(old: readonly Section[], before: readonly number[], oldList: Section | null): BlockPatch {
    const oldIndex = new Map(old.map((section, index) => [section, index]));
    const parts = this.#parts();
    // A block raw HTML carries across sections changes with any of them.
    const changed = new Set(parts.filter((section) => !oldIndex.has(section) || this.#converted.has(section)));
    // A footnote block gone that carried on the last section's open raw HTML took part of its block.
    if (oldList && oldList.openBefore > 0 && this.#sections.length > 0) changed.add(this.#sections[this.#sections.length - 1]);
    for (let index = 0; index < parts.length; index++) {
      if (changed.has(parts[index]) && parts[index].openBefore > 0 && index > 0) changed.add(parts[index - 1]);
    }
    for (let index = parts.length - 1; index >= 0; index--) {
      if (!changed.has(parts[index])) continue;
      for (let at = index; at > 0 && parts[at].openBefore > 0; at--) changed.add(parts[at - 1]);
    }
    for (let index = 0; index + 1 < parts.length; index++) {
      if (changed.has(parts[index]) && parts[index + 1].openBefore > 0) changed.add(parts[index + 1]);
    }
    const unchanged = (section: Section) => !changed.has(section);
    const replaced: BlockReplacement[] = [];
    const shifts: number[] = [];
    let oldAt = 0;
    let oldBlock = 0;
    let shift = 0;
    let line = 0;
    for (let index = 0; index < parts.length || oldAt < old.length;) {
      const section = parts[index] as Section | undefined;
      if (section && unchanged(section) && oldIndex.get(section) === oldAt) {
        oldBlock += before[oldAt];
        oldAt += 1;
        line += section.lines;
        index += 1;
        continue;
      }
      let end = index;
      while (end < parts.length && !unchanged(parts[end])) end++;
      const nextOld = end < parts.length ? (oldIndex.get(parts[end]) ?? old.length) : old.length;
      let removed = 0;
      let removedLines = 0;
      for (let at = oldAt; at < nextOld; at++) {
        removed += before[at];
        removedLines += old[at].lines;
      }
      let addedLines = 0;
      for (let at = index; at < end; at++) addedLines += parts[at].lines;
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
