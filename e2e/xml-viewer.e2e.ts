import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchApp, type RunningApp } from './app';
import { clickButton, clickOutlineRow, goToErrorScript, press, sectionSeenScript, waitFor, type ErrorBarSeen, type SectionSeen } from './page';
import { Keys } from './webdriver';

/** Each tree row's text without its disclosure triangle. */
const treeRows = `[...document.querySelectorAll('.xml-view [role=tree] [role=treeitem]')].map((row) => row.textContent.replace('▸', '').replace(/\\s+/g, ' ').trim())`;

function utf16le(text: string): Buffer {
  return Buffer.concat([Buffer.from([0xff, 0xfe]), Buffer.from(text, 'utf16le')]);
}

describe('a UTF-16 XML file', () => {
  const folder = mkdtempSync(join(tmpdir(), 'nivra-xml-utf16-'));
  const file = join(folder, 'catalog.xml');
  const original = '<?xml version="1.0" encoding="UTF-16"?>\n<catalog>\n  <item id="a7">Grüße</item>\n  <item>Ωmega</item>\n</catalog>\n';
  let app: RunningApp;

  beforeAll(async () => {
    writeFileSync(file, utf16le(original));
    app = await launchApp({ files: [file] });
  });
  afterAll(async () => {
    await app?.close();
  });

  it('opens in the tree with its elements, the outline and the counts', async () => {
    const seen = await app.session.run<{ rows: string[]; status: string; path: string }>(`
      const rows = ${waitFor(`${treeRows}.length === 5 && ${treeRows}`)};
      [...document.querySelectorAll('.xml-view [role=treeitem]')][3].click();
      const path = ${waitFor(`document.querySelector('.xml-view .path')?.textContent`)};
      const status = ${waitFor(`document.querySelector('.status')?.textContent.includes('Well-formed XML') && document.querySelector('.status').textContent.replace(/\\s+/g, ' ')`)};
      return { rows, status, path };
    `);
    expect(seen.rows).toEqual(['<catalog>', '<item id="a7">', 'Grüße', '<item>', 'Ωmega']);
    expect(seen.path).toBe('/catalog/item[2]');
    expect(seen.status).toContain('3 elements · 1 attribute · depth 2');
  });

  it('saves an edit back in UTF-16 with its byte-order mark', async () => {
    await app.session.run(`
      ${press('e', { ctrl: true })}
      ${waitFor(`document.querySelector('.cm-content') && document.querySelector('.cm-line')`)};
    `);
    await app.session.sendKeys('.cm-content', `${Keys.control}${Keys.end}`);
    await app.session.sendKeys('.cm-content', '<!-- checked -->');
    await app.session.run(waitFor(`document.title.startsWith('• ')`));
    await app.session.sendKeys('.cm-content', `${Keys.control}s`);
    await app.session.run(waitFor(`!document.title.startsWith('• ')`));
    expect(readFileSync(file)).toEqual(utf16le(`${original}<!-- checked -->`));
  });
});

describe('a UTF-8 XML file declaring UTF-16, as .NET tools write', () => {
  const folder = mkdtempSync(join(tmpdir(), 'nivra-xml-declared-utf16-'));
  const file = join(folder, 'settings.xml');
  const original = '<?xml version="1.0" encoding="utf-16"?>\r\n<settings>\r\n  <name>Grüße</name>\r\n</settings>\r\n';
  let app: RunningApp;

  beforeAll(async () => {
    writeFileSync(file, original, 'utf8');
    app = await launchApp({ files: [file] });
  });
  afterAll(async () => {
    await app?.close();
  });

  it('is read by its bytes and saved as it was read', async () => {
    const seen = await app.session.run<{ rows: string[]; status: string }>(`
      const rows = ${waitFor(`${treeRows}.length === 3 && ${treeRows}`)};
      const status = ${waitFor(`document.querySelector('.status')?.textContent.includes('Well-formed XML') && document.querySelector('.status').textContent.replace(/\\s+/g, ' ')`)};
      return { rows, status };
    `);
    expect(seen.rows).toEqual(['<settings>', '<name>', 'Grüße']);
    expect(seen.status).toContain('UTF-8');
    expect(seen.status).not.toContain('UTF-16');
    await app.session.run(`
      ${press('e', { ctrl: true })}
      ${waitFor(`document.querySelector('.cm-content') && document.querySelector('.cm-line')`)};
    `);
    await app.session.sendKeys('.cm-content', `${Keys.control}${Keys.end}`);
    await app.session.sendKeys('.cm-content', '<!-- é -->');
    await app.session.run(waitFor(`document.title.startsWith('• ')`));
    await app.session.sendKeys('.cm-content', `${Keys.control}s`);
    await app.session.run(waitFor(`!document.title.startsWith('• ')`));
    expect(readFileSync(file, 'utf8')).toBe(`${original}<!-- é -->`);
  });
});

describe('an XML file that is not well-formed', () => {
  const folder = mkdtempSync(join(tmpdir(), 'nivra-xml-error-'));
  const file = join(folder, 'broken.xml');
  let app: RunningApp;

  beforeAll(async () => {
    writeFileSync(file, '<list>\n  <item>one</item>\n  <item>two</itm>\n</list>\n');
    app = await launchApp({ files: [file] });
  });
  afterAll(async () => {
    await app?.close();
  });

  it('shows the error bar, and “Go to error” marks its line and column in the text view', async () => {
    const seen = await app.session.run<ErrorBarSeen>(goToErrorScript('.xml-view'));
    expect(seen.banner).toContain('Not well-formed XML at line 3, column 12: </itm> doesn’t match <item> opened on line 3.');
    expect(seen.status).toContain('Not well-formed');
    expect(seen.line).toBe('  <item>two</itm>');
    expect(seen.column).toBe(12);
    expect(seen.treeDisabled).toBe(true);
  });
});

describe('an XML paragraph whose words are split by inline elements', () => {
  const folder = mkdtempSync(join(tmpdir(), 'nivra-xml-mixed-'));
  const file = join(folder, 'para.xml');
  let app: RunningApp;

  beforeAll(async () => {
    writeFileSync(file, '<doc>\n  <p><b>x</b> <i>y</i></p>\n</doc>\n');
    app = await launchApp({ files: [file] });
  });
  afterAll(async () => {
    await app?.close();
  });

  it('shows the space between the words, and Minify and a save keep it', async () => {
    const rows = await app.session.run<string[]>(`return ${waitFor(`${treeRows}.length === 7 && ${treeRows}`)};`);
    expect(rows).toEqual(['<doc>', '<p>', '<b>', 'x', '(white space)', '<i>', 'y']);
    await app.session.run(`
      ${clickButton('.xml-view', 'Minify')}
      ${waitFor(`document.title.startsWith('• ')`)};
      ${press('s', { ctrl: true })}
      ${waitFor(`!document.title.startsWith('• ')`)};
    `);
    expect(readFileSync(file, 'utf8')).toBe('<doc><p><b>x</b> <i>y</i></p></doc>');
  });
});

describe('a MIME database with more types than the outline lists', () => {
  // 520 types: the outline lists the first 500; only the root element opens at first.
  const types = Array.from({ length: 520 }, (_, i) => `  <mime-type type="t/${i}">\n    <comment>Type ${i}</comment>\n  </mime-type>`);
  const folder = mkdtempSync(join(tmpdir(), 'nivra-xml-outline-'));
  const file = join(folder, 'mime.xml');
  let app: RunningApp;

  beforeAll(async () => {
    writeFileSync(file, `<?xml version="1.0"?>\n<mime-info>\n${types.join('\n')}\n</mime-info>\n`);
    app = await launchApp({ files: [file] });
    await app.session.setWindowRect({ width: 1280, height: 840 });
    await app.session.run(`${waitFor(`document.querySelector('.xml-view [role=tree] [role=treeitem]')`)};`);
  });
  afterAll(async () => {
    await app?.close();
  });

  it('marks a chosen type as the current section, not one of the rows above it', async () => {
    const seen = await app.session.run<SectionSeen>(`
      ${clickOutlineRow('mime-type (type="t/40")')}
      ${sectionSeenScript('.xml-view', 'type="t/40"')}
    `);
    expect(seen).toEqual({
      outline: 'mime-type (type="t/40")',
      status: 'mime-type (type="t/40")',
      selected: '<mime-type type="t/40"> 1 child',
      treeFocused: true,
    });
  });

  it('marks no section for a search hit the outline does not list, rather than its last entry', async () => {
    const seen = await app.session.run<SectionSeen>(`
      const input = document.querySelector('.xml-view input[type=search]');
      input.value = 't/510';
      input.dispatchEvent(new Event('input', { bubbles: true }));
      ${sectionSeenScript('.xml-view', 'type="t/510"')}
    `);
    expect([seen.outline, seen.status, seen.selected]).toEqual([null, null, '<mime-type type="t/510"> 1 child']);
  });
});
