import type { Document, ViewMode } from '../model/document.svelte';

/** Local-storage key of the tabs left open at the end of the last run. */
export const SESSION_KEY = 'nivra.session.v1';
/** Tabs read back from a stored session; more were never left open by hand. */
export const SESSION_TABS_KEPT = 100;

/** The part of local storage the session uses; null where storage is unavailable. */
export type SessionStorage = Pick<Storage, 'getItem' | 'setItem' | 'removeItem'> | null;

/** One tab of a file as it was left. */
export interface SessionTab {
  /** The file's native path. */
  path: string;
  mode: ViewMode;
  /** Source line at the top of its pane (fractional, zero-based). */
  topLine: number;
}

/** The file tabs in tab order, and which of them was active (null when the active tab had no file). */
export interface SessionRecord {
  tabs: SessionTab[];
  active: number | null;
}

const MODES: readonly unknown[] = ['read', 'edit', 'split'] satisfies ViewMode[];

/**
 * The tabs worth bringing back: only documents with a file path, since untitled and
 * dropped documents have nothing to reopen (their unsaved text is the draft store's).
 */
export function sessionOf(documents: readonly Document[], active: Document | null, pathOf: (doc: Document) => string | null): SessionRecord {
  const tabs: SessionTab[] = [];
  let activeAt: number | null = null;
  for (const doc of documents) {
    const path = pathOf(doc);
    if (path === null) continue;
    if (doc === active) activeAt = tabs.length;
    tabs.push({ path, mode: doc.mode, topLine: doc.topLine });
  }
  return { tabs, active: activeAt };
}

function tabOf(value: unknown): SessionTab | null {
  if (typeof value !== 'object' || value === null) return null;
  const { path, mode, topLine } = value as Record<string, unknown>;
  if (typeof path !== 'string' || path === '') return null;
  return {
    path,
    mode: MODES.includes(mode) ? (mode as ViewMode) : 'read',
    topLine: typeof topLine === 'number' && Number.isFinite(topLine) && topLine > 0 ? topLine : 0,
  };
}

/**
 * Reads a stored session; anything unreadable gives the empty one. Tabs without a usable
 * path are left out, and the active index is kept only when it names a tab that was kept.
 */
export function parseSession(text: string | null): SessionRecord {
  const empty: SessionRecord = { tabs: [], active: null };
  if (text === null) return empty;
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return empty;
  }
  if (typeof parsed !== 'object' || parsed === null || !Array.isArray((parsed as { tabs?: unknown }).tabs)) return empty;
  const { tabs: stored, active } = parsed as { tabs: unknown[]; active?: unknown };
  const tabs: SessionTab[] = [];
  let activeAt: number | null = null;
  for (const [index, value] of stored.slice(0, SESSION_TABS_KEPT).entries()) {
    const tab = tabOf(value);
    if (!tab) continue;
    if (index === active) activeAt = tabs.length;
    tabs.push(tab);
  }
  return { tabs, active: activeAt };
}
