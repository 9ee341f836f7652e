import type { OutlineEntry } from '../render/render-result';
import type { SettingsStore } from '../settings/settings.svelte';
import type { UiState } from './ui-state.svelte';

type Panes = Pick<UiState, 'mode' | 'reader' | 'editor' | 'overlays' | 'primaryPane' | 'history'>;

/**
 * Shows an outline entry in every visible pane, and hands the keyboard to the pane that shows
 * it, so the reading keys go on from there: the editor when it is alone, otherwise the reader.
 * Back returns to where the jump left.
 */
export function jumpToOutlineEntry(ui: Panes, entry: Pick<OutlineEntry, 'id' | 'line'>): void {
  ui.history.jumped();
  if (ui.mode !== 'edit') ui.reader?.scrollToId(entry.id);
  if (ui.mode !== 'read') ui.editor?.scrollToLine(entry.line, { smooth: true, focus: ui.mode === 'edit' });
  ui.overlays.closeDrawer();
  if (ui.mode !== 'edit') ui.reader?.focus();
}

/** The first line below the reading position, wrapping to the first one; null for no lines. */
export function nextLine(lines: readonly number[], current: number): number | null {
  if (lines.length === 0) return null;
  return lines.find((line) => line > current + 0.5) ?? lines[0];
}

/** Scrolls the visible panes to the next of the lines, past the primary pane's position; Back returns. */
export function jumpToNextLine(ui: Panes, lines: readonly number[]): void {
  const target = nextLine(lines, ui.primaryPane()?.topLine() ?? 0);
  if (target === null) return;
  ui.history.jumped();
  if (ui.mode !== 'edit') ui.reader?.scrollToLine(target, { smooth: true });
  if (ui.mode !== 'read') ui.editor?.scrollToLine(target, { smooth: true });
}

/** The contents command: the drawer in a narrow window, otherwise the remembered pane. */
export function toggleContents(ui: Pick<UiState, 'overlays'>, settings: Pick<SettingsStore, 'value' | 'update'>, narrow: boolean): void {
  if (narrow) ui.overlays.toggleDrawer();
  else settings.update({ outlineVisible: !settings.value.outlineVisible });
}
