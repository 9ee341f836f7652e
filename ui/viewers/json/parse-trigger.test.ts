import { describe, expect, test } from 'vitest';
import { parseAndIndex, type IndexedParse, type ParsedJson } from './parsed';
import { BACKGROUND_PARSE_CHARS, ParseTrigger, REPARSE_DELAY_MS } from '../parse-trigger';
import { jsonStructure } from './viewer';
import type { JsonSummary } from './summary';

class FakeDoc {
  constructor(public text: string) {}
}

interface Published {
  doc: FakeDoc;
  parsed: ParsedJson | null;
  outline: number;
  summary: JsonSummary;
}

function setup() {
  const published: Published[] = [];
  const timers: { callback: () => void; ms: number; cleared: boolean }[] = [];
  const background: { text: string; resolve: (result: IndexedParse) => void }[] = [];
  const trigger = new ParseTrigger<FakeDoc, IndexedParse, ParsedJson, JsonSummary>(
    jsonStructure,
    { publish: (doc, parsed, outline, summary) => published.push({ doc, parsed, outline: outline.length, summary }) },
    {
      parseInBackground: (text) => new Promise((resolve) => background.push({ text, resolve })),
      setTimer: (callback, ms) => {
        const timer = { callback, ms, cleared: false };
        timers.push(timer);
        return timer;
      },
      clearTimer: (handle) => ((handle as { cleared: boolean }).cleared = true),
    },
  );
  const fire = () => {
    for (const timer of timers.splice(0)) if (!timer.cleared) timer.callback();
  };
  // The worker's tree stands in small: what is tested is where answers go, not the parse.
  const answer = async () => {
    for (const request of background.splice(0)) request.resolve(parseAndIndex('[0]'));
    await Promise.resolve();
    await Promise.resolve();
  };
  return { trigger, published, timers, background, fire, answer };
}

/** A valid JSON text of at least `length` characters. */
function bigText(length: number): string {
  return `[${'0,'.repeat(Math.ceil(length / 2))}0]`;
}

describe('the JSON parse trigger', () => {
  test('a new document is parsed at once and published with its outline and summary', () => {
    const { trigger, published } = setup();
    const doc = new FakeDoc('{"a": 1, "a": 2}');
    trigger.run(doc);
    expect(published).toHaveLength(1);
    expect(published[0].doc).toBe(doc);
    expect(published[0].parsed?.json?.tree.count).toBe(3);
    expect(published[0].outline).toBe(2);
    expect(published[0].summary).toMatchObject({ valid: true, keys: 2, duplicates: 1, bytes: 16, building: false });
  });

  test('an error publishes no outline and the error in the summary', () => {
    const { trigger, published } = setup();
    trigger.run(new FakeDoc('[1,]'));
    expect(published[0].outline).toBe(0);
    expect(published[0].summary.valid).toBe(false);
    expect(published[0].summary.error).toEqual({
      message: 'Trailing commas aren’t allowed in JSON: remove the comma before the closing bracket.',
      line: 1,
      column: 3,
    });
  });

  test('edits are parsed once, after the quiet time, and only for the latest text', () => {
    const { trigger, published, timers, fire } = setup();
    const doc = new FakeDoc('[1]');
    trigger.run(doc);
    doc.text = '[1,';
    trigger.run(doc);
    doc.text = '[1,2]';
    trigger.run(doc);
    expect(timers.map((t) => [t.ms, t.cleared])).toEqual([
      [REPARSE_DELAY_MS, true],
      [REPARSE_DELAY_MS, false],
    ]);
    fire();
    expect(published).toHaveLength(2);
    expect(published[1].parsed?.text).toBe('[1,2]');
  });

  test('an unchanged text comes from the cache and is not published twice', () => {
    const { trigger, published } = setup();
    const a = new FakeDoc('[1]');
    const b = new FakeDoc('[2]');
    trigger.run(a);
    trigger.run(a);
    expect(published).toHaveLength(1);
    trigger.run(b);
    trigger.run(a);
    expect(published).toHaveLength(3);
    expect(published[2].parsed).toBe(published[0].parsed);
  });

  test('a large document shows the building state, then the background result', async () => {
    const { trigger, published, background, answer } = setup();
    const doc = new FakeDoc(bigText(BACKGROUND_PARSE_CHARS));
    trigger.run(doc);
    expect(published).toHaveLength(1);
    expect(published[0].parsed).toBeNull();
    expect(published[0].summary).toMatchObject({ building: true, valid: true, objects: 0, bytes: doc.text.length });
    expect(background).toHaveLength(1);
    await answer();
    expect(published).toHaveLength(2);
    expect(published[1].parsed?.json).not.toBeNull();
  });

  test('editing a large document keeps the previous result until the new one arrives', async () => {
    const { trigger, published, fire, answer } = setup();
    const doc = new FakeDoc(bigText(BACKGROUND_PARSE_CHARS));
    trigger.run(doc);
    await answer();
    doc.text = `${doc.text} `;
    trigger.run(doc);
    fire();
    expect(published).toHaveLength(2);
    await answer();
    expect(published).toHaveLength(3);
    expect(published[2].parsed?.text).toBe(doc.text);
  });

  test('a background answer for a text changed meanwhile is dropped', async () => {
    const { trigger, published, answer } = setup();
    const doc = new FakeDoc(bigText(BACKGROUND_PARSE_CHARS));
    trigger.run(doc);
    doc.text = '[]';
    await answer();
    expect(published).toHaveLength(1);
  });

  test('a background answer for a document the user left does not replace the active one', async () => {
    const { trigger, published, answer } = setup();
    const big = new FakeDoc(bigText(BACKGROUND_PARSE_CHARS));
    const small = new FakeDoc('[1]');
    trigger.run(big);
    trigger.run(small);
    await answer();
    expect(published.map((p) => p.doc)).toEqual([big, small]);
    trigger.run(big);
    expect(published.at(-1)?.doc).toBe(big);
    expect(published.at(-1)?.parsed?.json).not.toBeNull();
  });
});
