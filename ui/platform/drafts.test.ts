import { describe, expect, test } from 'vitest';
import { draftsPayload } from './drafts';
import type { DraftRecord } from './types';

const record = (text: string, extra: Partial<DraftRecord> = {}): DraftRecord => ({
  name: 'a.md',
  text,
  eol: 'lf',
  bom: false,
  baseModified: null,
  savedAt: 1,
  ...extra,
});

// A slice is 2^18 code units: these cross one or more slice ends at awkward places.
const slice = 1 << 18;

describe('drafts payload', () => {
  test.each<[string, DraftRecord[], number]>([
    ['no drafts', [], 0],
    ['an empty text', [record('')], 0],
    ['quotes, backslashes and control characters', [record('say "hi"\\ \n\t\u0001 é', { name: 'qu"ote".md', file: '/x/"text":"".md' })], 0],
    ['a text of several slices', [record('line of text\n'.repeat(60_000))], 2],
    ['a surrogate pair across a slice end', [record(`${'a'.repeat(slice - 1)}😀${'b'.repeat(10)}`)], 1],
    ['a lone surrogate at a slice end', [record(`${'a'.repeat(slice - 1)}\ud83d${'b'.repeat(10)}\udc00`)], 1],
    ['several records', [record('x'.repeat(slice + 5)), record('second', { file: '/b.md', eol: 'crlf', bom: true })], 1],
  ])('%s: the bytes of the records as JSON, made with a pause between slices', async (_name, drafts, pauses) => {
    let paused = 0;
    const payload = await draftsPayload(drafts, async () => {
      paused += 1;
    });
    const whole = drafts.map(({ name, text, eol, bom, file, baseModified, savedAt }) => ({
      name,
      text,
      eol,
      bom,
      ...(file !== undefined ? { file } : {}),
      baseModified,
      savedAt,
    }));
    expect(new TextDecoder().decode(payload)).toBe(JSON.stringify(whole));
    expect(paused).toBe(pauses);
  });
});
