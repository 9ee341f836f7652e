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

/** Code units of a text turned into JSON at a time: a few milliseconds' work. */
const SLICE_CHARS = 1 << 18;

const HIGH_SURROGATE_FIRST = 0xd800;
const HIGH_SURROGATE_LAST = 0xdbff;

/**
 * The draft store's payload: the records' JSON as UTF-8, keys in their documented order.
 * Drafts are written every few seconds while the user types, and turning a text of a few
 * megabytes into JSON in one go holds the page for a tenth of a second or more, so each
 * text is turned a slice at a time, with `pause` between slices. A slice never ends inside
 * a surrogate pair, so the bytes are those of the records' JSON made in one go.
 */
export async function draftsPayload(drafts: readonly DraftRecord[], pause: () => Promise<void>): Promise<Uint8Array> {
  const encoder = new TextEncoder();
  const parts: Uint8Array[] = [encoder.encode('[')];
  for (const [index, { name, text, eol, bom, file, baseModified, savedAt }] of drafts.entries()) {
    const json = JSON.stringify({ name, text: '', eol, bom, ...(file !== undefined ? { file } : {}), baseModified, savedAt });
    // Names are escaped, so the text's empty value is the first place these characters meet.
    const at = json.indexOf('"text":""') + '"text":"'.length;
    parts.push(encoder.encode(`${index > 0 ? ',' : ''}${json.slice(0, at)}`));
    for (let start = 0; start < text.length;) {
      let end = Math.min(text.length, start + SLICE_CHARS);
      const last = text.charCodeAt(end - 1);
      if (end < text.length && last >= HIGH_SURROGATE_FIRST && last <= HIGH_SURROGATE_LAST) end++;
      parts.push(encoder.encode(JSON.stringify(text.slice(start, end)).slice(1, -1)));
      start = end;
      if (start < text.length) await pause();
    }
    parts.push(encoder.encode(json.slice(at)));
  }
  parts.push(encoder.encode(']'));
  const payload = new Uint8Array(parts.reduce((sum, part) => sum + part.byteLength, 0));
  let offset = 0;
  for (const part of parts) {
    payload.set(part, offset);
    offset += part.byteLength;
  }
  return payload;
}
