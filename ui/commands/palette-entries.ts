import type { Command, CommandIcon } from './command-table';
import { fuzzyScore } from './fuzzy-score';

export type PaletteGroup = 'Sections' | 'Commands' | 'Recent files';

export interface PaletteEntry {
  key: string;
  group: PaletteGroup;
  label: string;
  icon: CommandIcon | 'list' | 'command';
  shortcut?: string;
  /** Steps of indentation below the document's top heading level. */
  depth: number;
  run(): void;
}

export interface PaletteSection {
  id: string;
  text: string;
  level: number;
  line: number;
}

export interface PaletteRecentFile {
  id: string;
  name: string;
}

export interface PaletteSources<S extends PaletteSection> {
  /** The active document's outline; empty while none is open. */
  sections: readonly S[];
  /** The commands whose enabled check passes, in table order. */
  commands: readonly Command[];
  recent: readonly PaletteRecentFile[];
  /** The file of the active document, which the palette does not offer to open again. */
  activeFileId: string | null;
  jump(section: S): void;
  runCommand(id: string): void;
  openRecent(id: string): void;
}

/** With no query the palette lists this many entries; with one, this many best matches. */
export const UNFILTERED_LIMIT = 200;
export const MATCH_LIMIT = 60;
/** How far Page Down and Page Up move the selection. */
export const PAGE_STEP = 8;
export const INDENT_PX = 14;

/** Every entry the palette can show, in its fixed order. */
export function paletteEntries<S extends PaletteSection>(sources: PaletteSources<S>): PaletteEntry[] {
  // A loop, not a spread: a document can have more headings than a call takes arguments.
  let top = Infinity;
  for (const section of sources.sections) top = Math.min(top, section.level);
  const sections = sources.sections.map((section, index): PaletteEntry => ({
    key: `section:${index}:${section.id}`,
    group: 'Sections',
    label: section.text,
    icon: 'list',
    depth: section.level - top,
    run: () => sources.jump(section),
  }));
  const commands = sources.commands.map((command): PaletteEntry => ({
    key: `command:${command.id}`,
    group: 'Commands',
    label: command.label,
    icon: command.icon ?? 'command',
    shortcut: command.shortcut,
    depth: 0,
    run: () => sources.runCommand(command.id),
  }));
  const recent = sources.recent
    .filter((file) => file.id !== sources.activeFileId)
    .map((file): PaletteEntry => ({
      key: `recent:${file.id}`,
      group: 'Recent files',
      label: file.name,
      icon: 'file',
      depth: 0,
      run: () => sources.openRecent(file.id),
    }));
  return [...sections, ...commands, ...recent];
}

/**
 * The entries the input asks for. "#" keeps the sections and ">" the commands; an empty query
 * lists the first entries as they stand, any other ranks them by score and drops the nesting.
 */
export function filterEntries(entries: readonly PaletteEntry[], input: string): PaletteEntry[] {
  let query = input.trim();
  let pool = entries;
  const only: Partial<Record<string, PaletteGroup>> = { '#': 'Sections', '>': 'Commands' };
  const group = only[query.charAt(0)];
  if (group) {
    pool = entries.filter((entry) => entry.group === group);
    query = query.slice(1).trim();
  }
  if (query === '') return pool.slice(0, UNFILTERED_LIMIT);
  return pool
    .map((entry) => ({ entry, score: fuzzyScore(query, entry.label) }))
    .filter((scored): scored is { entry: PaletteEntry; score: number } => scored.score !== null)
    .sort((a, b) => b.score - a.score)
    .slice(0, MATCH_LIMIT)
    .map(({ entry }) => ({ ...entry, depth: 0 }));
}

/** The group heading to show above each entry, where its group differs from the one above. */
export function headingsOf(list: readonly PaletteEntry[]): (PaletteGroup | null)[] {
  return list.map((entry, index) => (index === 0 || list[index - 1].group !== entry.group ? entry.group : null));
}

/** Where the selection goes for a key, or null for keys that do not move it. */
export function movedSelection(key: string, selected: number, count: number): number | null {
  if (count === 0) return null;
  switch (key) {
    case 'ArrowDown':
      return (selected + 1) % count;
    case 'ArrowUp':
      return (selected - 1 + count) % count;
    case 'PageDown':
      return Math.min(selected + PAGE_STEP, count - 1);
    case 'PageUp':
      return Math.max(selected - PAGE_STEP, 0);
    default:
      return null;
  }
}

export function emptyText(input: string): string {
  return `Nothing matches “${input}”.`;
}
