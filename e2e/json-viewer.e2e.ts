import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchApp, type RunningApp } from './app';
import { clickButton, clickOutlineRow, goToErrorScript, sectionSeenScript, toastTexts, waitFor, type ErrorBarSeen, type SectionSeen } from './page';
import { Keys } from './webdriver';

/** The read-only text view's lines. */
const textLines = `[...document.querySelectorAll('.json-view .text-view .cm-line')].map((line) => line.textContent)`;

describe('a JSON file with a syntax error', () => {
  const folder = mkdtempSync(join(tmpdir(), 'nivra-json-error-'));
  const file = join(folder, 'broken.json');
  let app: RunningApp;

  beforeAll(async () => {
    writeFileSync(file, '{\n  "a": 1,\n  "b": [1, 2,]\n}\n');
    app = await launchApp({ files: [file] });
  });
  afterAll(async () => {
    await app?.close();
  });

  it('shows the error in the bar, and “Go to error” marks its line and column in the text view', async () => {
    const seen = await app.session.run<ErrorBarSeen>(goToErrorScript('.json-view'));
    expect(seen.banner).toContain('Invalid JSON at line 3, column 13: Trailing commas aren’t allowed in JSON: remove the comma before the closing bracket.');
    expect(seen.status).toContain('Invalid JSON');
    expect(seen.line).toBe('  "b": [1, 2,]');
    expect(seen.column).toBe(13);
    expect(seen.treeDisabled).toBe(true);
  });
});

describe('a valid JSON file in the tree', () => {
  const folder = mkdtempSync(join(tmpdir(), 'nivra-json-tree-'));
  const file = join(folder, 'people.json');
  const people = Array.from({ length: 120 }, (_, i) => ({ name: `Person ${i}`, address: { city: i === 42 ? 'Bergen' : 'Oslo', zip: 1000 + i } }));
  const original = JSON.stringify({ people, meta: { count: 120 } });
  let app: RunningApp;

  beforeAll(async () => {
    writeFileSync(file, original);
    app = await launchApp({ files: [file] });
    await app.session.run(`${waitFor(`document.querySelector('.json-view [role=tree] [role=treeitem]')`)};`);
  });
  afterAll(async () => {
    await app?.close();
  });

  it('opens with only the root open, lists the members in the outline and the counts in the status bar', async () => {
    const seen = await app.session.run<{ rows: number; outline: string[]; status: string }>(`
      ${waitFor(`document.querySelector('.outline [role=treeitem]')`)};
      return {
        rows: document.querySelectorAll('.json-view [role=treeitem]').length,
        outline: [...document.querySelectorAll('.outline [role=treeitem]')].slice(0, 3).map((row) => row.textContent.trim()),
        status: document.querySelector('.status').textContent.replace(/\\s+/g, ' '),
      };
    `);
    expect(seen.rows).toBe(3);
    expect(seen.outline[0]).toContain('people');
    expect(seen.status).toContain('Valid JSON');
    expect(seen.status).toContain('242 objects · 1 array · 483 keys · depth 4');
  });

  it('names the rows of terse buttons on screen, each button keeping its own name', async () => {
    const seen = await app.session.run<{ label: string; buttons: string[] }[]>(`
      const toolbar = document.querySelector('.json-view [role=toolbar]');
      return [...toolbar.querySelectorAll('.labelled')].map((group) => ({
        label: group.querySelector('.group-label').innerText,
        buttons: [...group.querySelectorAll('button')].map((button) => button.innerText + ' ' + (button.getAttribute('aria-label') ?? button.title)),
      }));
    `);
    expect(seen).toEqual([
      { label: 'Expand to level', buttons: ['1 Open 1 level', '2 Open 2 levels', '3 Open 3 levels'] },
      { label: 'Indent', buttons: ['2 Indent with 2 spaces', '4 Indent with 4 spaces', 'Tab Indent with tabs'] },
    ]);
  });

  it('opens two levels, finds a value by search and copies its path', async () => {
    const seen = await app.session.run<{ levels: string[]; counter: string; path: string; toasts: string[] }>(`
      ${clickButton('.json-view', 'Open 2 levels')}
      ${waitFor(`document.querySelectorAll('.json-view [role=treeitem]').length > 3`)};
      const levels = [...new Set([...document.querySelectorAll('.json-view [role=treeitem]')].map((row) => row.getAttribute('aria-level') + ' ' + row.getAttribute('aria-expanded')))];
      const input = document.querySelector('.json-view input[type=search]');
      input.value = 'bergen';
      input.dispatchEvent(new Event('input', { bubbles: true }));
      const counter = ${waitFor(`document.querySelector('.json-view .counter')?.textContent === '1 of 1' && '1 of 1'`)};
      const path = ${waitFor(`document.querySelector('.json-view .path')?.textContent`)};
      ${clickButton('.json-view .path-bar', 'Copy path')}
      const toasts = ${waitFor(`${toastTexts}.some((t) => t.includes('copied') || t.includes('clipboard')) && ${toastTexts}`)};
      return { levels, counter, path, toasts };
    `);
    // The root and the people array are open; the people themselves stay closed.
    expect(seen.levels).toEqual(['1 true', '2 true', '3 false']);
    expect(seen.counter).toBe('1 of 1');
    expect(seen.path).toBe('people[42].address.city');
    expect(seen.toasts.some((t) => t.includes('Path copied.'))).toBe(true);
  });

  it('formats with 4 spaces and puts the text back with “Undo format”', async () => {
    const seen = await app.session.run<{ formatted: string[]; restored: string[] }>(`
      ${clickButton('.json-view [aria-label="Indent for Format"]', '4')}
      ${clickButton('.json-view', 'Format')}
      ${waitFor(`[...document.querySelectorAll('.json-view button')].some((b) => b.textContent.trim() === 'Undo format')`)};
      ${clickButton('.json-view', 'Text')}
      const formatted = ${waitFor(`${textLines}.length > 3 && ${textLines}.slice(0, 4)`)};
      ${clickButton('.json-view', 'Undo format')}
      const restored = ${waitFor(`${textLines}.length === 1 && ${textLines}`)};
      return { formatted, restored: restored.map((line) => line.slice(0, 20)) };
    `);
    expect(seen.formatted).toEqual(['{', '    "people": [', '        {', '            "name": "Person 0",']);
    expect(seen.restored).toEqual([original.slice(0, 20)]);
    expect(readFileSync(file, 'utf8')).toBe(original);
  });
});

describe('a lock file’s packages in the outline', () => {
  // Over 500 nodes, so only the root opens; choosing a package opens the packages and centres it.
  const packages = Object.fromEntries(Array.from({ length: 200 }, (_, i) => [`node_modules/p${String(i).padStart(3, '0')}`, { version: '1.0.0', license: 'MIT' }]));
  const folder = mkdtempSync(join(tmpdir(), 'nivra-json-outline-'));
  const file = join(folder, 'package-lock.json');
  let app: RunningApp;

  beforeAll(async () => {
    writeFileSync(file, JSON.stringify({ name: 'nivra', lockfileVersion: 3, packages }, null, 2));
    app = await launchApp({ files: [file] });
    await app.session.setWindowRect({ width: 1280, height: 840 });
    await app.session.run(`${waitFor(`document.querySelector('.json-view [role=tree] [role=treeitem]')`)};`);
  });
  afterAll(async () => {
    await app?.close();
  });

  it('marks a chosen package as the current section, though rows of earlier ones sit above it, and gives the tree the keyboard', async () => {
    const seen = await app.session.run<SectionSeen>(`
      ${clickOutlineRow('node_modules/p030')}
      ${sectionSeenScript('.json-view', 'node_modules/p030')}
    `);
    expect(seen).toEqual({
      outline: 'node_modules/p030',
      status: 'node_modules/p030',
      selected: 'node_modules/p030: {…} 2 keys',
      treeFocused: true,
    });
  });
});

describe('a JSON file too large for the source editor, with a syntax error near its end', () => {
  const folder = mkdtempSync(join(tmpdir(), 'nivra-json-large-'));
  const file = join(folder, 'large.json');
  const records = Array.from({ length: 25000 }, (_, i) => `  {"id": ${i}, "name": "record ${i}", "tags": ["a", "b"]},`);
  const broken = '  {"id": -1, "list": [1, 2,]}';
  // Line 1 holds the opening bracket.
  const errorLine = records.length + 2;
  let app: RunningApp;

  beforeAll(async () => {
    writeFileSync(file, `[\n${records.join('\n')}\n${broken}\n]\n`);
    app = await launchApp({ files: [file] });
  });
  afterAll(async () => {
    await app?.close();
  });

  it('“Go to error” marks the error in the large-text view once its rows are cut', async () => {
    const seen = await app.session.run<{ gutter: string; before: string; marked: string }>(`
      ${waitFor(`document.querySelector('.json-view .large-text .row')`)};
      ${waitFor(`document.querySelector('.banners [role=alert]')`)};
      ${clickButton('.banners', 'Go to error')}
      const mark = ${waitFor(`document.querySelector('.large-text .row mark')`)};
      const row = mark.closest('.row');
      return {
        gutter: row.querySelector('.gutter').textContent,
        before: mark.previousSibling?.textContent ?? '',
        marked: mark.textContent,
      };
    `);
    expect(seen).toEqual({ gutter: String(errorLine), before: broken.slice(0, broken.indexOf(',]')), marked: ',' });
  });
});

describe('a JSON array of 1.6 million items, taller in rows than the engine lays out', () => {
  const folder = mkdtempSync(join(tmpdir(), 'nivra-json-rows-'));
  const file = join(folder, 'many.json');
  const items = 1_600_000;
  let app: RunningApp;

  beforeAll(async () => {
    writeFileSync(file, `[${Array.from({ length: items }, (_, i) => (i === items - 1 ? '"last"' : '0')).join(',')}]`);
    app = await launchApp({ files: [file] });
    await app.session.setTimeouts(120000);
  });
  afterAll(async () => {
    await app?.close();
  });

  it('reaches its last row with the End key', async () => {
    await app.session.run(`
      const tree = ${waitFor(`document.querySelector('.json-view [role=tree] [role=treeitem]') && document.querySelector('.json-view [role=tree]')`, 100000)};
      tree.focus();
    `);
    await app.session.chord(Keys.end);
    // Waits for the row to be rendered and wholly inside the tree's box.
    const text = await app.session.run<string>(`
      const tree = document.querySelector('.json-view [role=tree]');
      const row = () => document.getElementById('jr-${items}');
      ${waitFor(
        `(() => {
        const box = tree.getBoundingClientRect();
        const rect = row()?.getBoundingClientRect();
        // The box's height may be a fraction of a pixel short of the scroller's whole one.
        return rect && rect.top >= box.top && rect.bottom <= box.bottom + 1;
      })()`,
        60000,
      )};
      return row().textContent;
    `);
    expect(text).toContain('"last"');
  });
});
