import type { DraftRecord } from './types';

/** Texts longer than this, in UTF-16 code units, are never drafted. */
export const MAX_DRAFT_TEXT = 20_971_520;
const MAX_DRAFTS_READ = 200;
const MAX_NAME_LENGTH = 500;

function finiteOr<T>(value: unknown, fallback: T): number | T {
  return typeof value === 'number' && Number.isFinite(value) ? value : fallback;
}

function draftFrom(value: unknown): DraftRecord | null {
  if (typeof value !== 'object' || value === null) return null;
  const stored = value as Record<string, unknown>;
  if (typeof stored.name !== 'string' || typeof stored.text !== 'string') return null;
  if (stored.text.length > MAX_DRAFT_TEXT) return null;
  return {
    name: stored.name.slice(0, MAX_NAME_LENGTH) || 'Untitled.md',
    text: stored.text,
    eol: stored.eol === 'crlf' || stored.eol === 'cr' ? stored.eol : 'lf',
    bom: stored.bom === true,
    ...(typeof stored.file === 'string' ? { file: stored.file } : {}),
    baseModified: finiteOr(stored.baseModified, null),
    savedAt: finiteOr(stored.savedAt, 0),
  };
}

/** Reads the stored drafts text; anything unreadable counts as no drafts. */
export function parseDrafts(text: unknown): DraftRecord[] {
  if (typeof text !== 'string' || text === '') return [];
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return [];
  }
  if (!Array.isArray(parsed)) return [];
  return parsed.slice(0, MAX_DRAFTS_READ).flatMap((value) => draftFrom(value) ?? []);
}

/** The draft store's payload: the records' JSON as UTF-8, keys in their documented order. */
export function draftsPayload(drafts: readonly DraftRecord[]): Uint8Array {
  const records = drafts.map(({ name, text, eol, bom, file, baseModified, savedAt }) => ({
    name,
    text,
    eol,
    bom,
    ...(file !== undefined ? { file } : {}),
    baseModified,
    savedAt,
  }));
  return new TextEncoder().encode(JSON.stringify(records));
}
