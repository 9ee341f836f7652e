import { readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { fixtureFolder, launchApp, type RunningApp } from './app';
import { waitFor } from './page';
import { Keys } from './webdriver';

function sections(count: number, extra: (n: number) => string = () => ''): string {
  let text = '# Long\n\n';
  for (let n = 1; n <= count; n += 1) {
    text += `## Section ${n}\n\n${'Some words to read in this section. '.repeat(12)}\n\n${extra(n)}`;
  }
  return text;
}

const shows = (text: string) => `document.querySelector('.markdown-body').textContent.includes(${JSON.stringify(text)})`;

// The heading of the section whose text is at the top of the reader's view.
const sectionAtTop = `(() => {
  const body = document.querySelector('.markdown-body');
  let scroller = body.parentElement;
  while (scroller && !/auto|scroll/.test(getComputedStyle(scroller).overflowY)) scroller = scroller.parentElement;
  let block = document.elementFromPoint(body.getBoundingClientRect().left + 40, scroller.getBoundingClientRect().top + 40);
  while (block && block.parentElement !== body) block = block.parentElement;
  while (block && block.localName !== 'h2') block = block.previousElementSibling;
  return block?.textContent ?? null;
})()`;

// About 100 KB: an edit at the top lies far before the last 64 KB of the file.
const notesBody = Array.from({ length: 1400 }, (_, n) => `Paragraph ${n + 1} of the notes, written some time ago.\n\n`).join('');

describe('files changed by another program while they are open', () => {
  const folder = fixtureFolder({
    'long.md': sections(40),
    'dirty.md': '# Dirty\n\nOriginal text.\n',
    'gone.md': '# Gone\n\nFirst version.\n',
    'edited.md': sections(40),
    'data.json': JSON.stringify({ items: [{ id: 1, tags: ['a'] }, { id: 2, tags: ['b'] }], meta: { n: 1 } }),
    'notes.md': `# Draft title\n\n${notesBody}`,
  });
  const path = (name: string) => join(folder, name);
  let app: RunningApp;

  async function activate(name: string) {
    await app.session.run(`
      [...document.querySelectorAll('[role=tab]')].find((tab) => tab.getAttribute('aria-label').startsWith(${JSON.stringify(name)})).click();
      ${waitFor(`document.title.includes(${JSON.stringify(name)})`)};
    `);
  }

  beforeAll(async () => {
    app = await launchApp({ files: ['long.md', 'dirty.md', 'gone.md', 'edited.md', 'data.json', 'notes.md'].map(path) });
    await app.session.run(waitFor(`document.querySelectorAll('[role=tab]').length === 6`));
  });
  afterAll(async () => {
    await app?.close();
  });

  it('reloads a clean document in place and keeps the same section at the top', async () => {
    await activate('long.md');
    const before = await app.session.run<string>(`
      ${waitFor(`[...document.querySelectorAll('.markdown-body h2')].length === 40`)};
      [...document.querySelectorAll('.markdown-body h2')][19].scrollIntoView({ block: 'start' });
      return ${waitFor(sectionAtTop)};
    `);
    expect(before).toBe('Section 20');
    // Text added above and inside the section being read: the view follows the content, not the pixels.
    writeFileSync(
      path('long.md'),
      sections(40, (n) => (n === 2 ? 'Inserted paragraph.\n\n'.repeat(20) : n === 20 ? 'Freshly written line.\n\n' : '')),
    );
    const after = await app.session.run<{ top: string; marked: string[] }>(`
      const marked = ${waitFor(`document.querySelector('.markdown-body').textContent.includes('Freshly written line.') && [...document.querySelectorAll('.markdown-body > .changed-on-disk')].map((block) => block.textContent)`)};
      await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
      return { top: ${sectionAtTop}, marked };
    `);
    expect(after.top).toBe('Section 20');
    expect(after.marked).toContain('Freshly written line.');
  });

  it('shows the banner for a dirty document as soon as its file changes', async () => {
    await activate('dirty.md');
    await app.session.run(`
      document.querySelector('#mode-edit').click();
      ${waitFor(`document.querySelector('.cm-content')`)};
    `);
    await app.session.sendKeys('.cm-content', `${Keys.control}${Keys.end}`);
    await app.session.sendKeys('.cm-content', 'My edit');
    await app.session.run(waitFor(`document.title.startsWith('• ')`));
    writeFileSync(path('dirty.md'), '# Dirty\n\nTheir version.\n');
    const banner = await app.session.run<string>(
      `return ${waitFor(`document.querySelector('.banner[role=alert] p')?.textContent`)};`,
    );
    expect(banner).toBe('“dirty.md” was changed by another program. You have unsaved edits here.');
    const text = await app.session.run<string>(`return document.querySelector('.cm-content').textContent;`);
    expect(text).toContain('My edit');
  });

  it('says when the file is deleted and follows it when it is written again', async () => {
    await activate('gone.md');
    await app.session.run(`
      document.querySelector('#mode-read').click();
      ${waitFor(`document.querySelector('.markdown-body h1')?.textContent === 'Gone'`)};
    `);
    rmSync(path('gone.md'));
    const banner = await app.session.run<string>(
      `return ${waitFor(`document.querySelector('.banner[role=alert] p')?.textContent`)};`,
    );
    expect(banner).toBe('“gone.md” was moved or deleted. Your text is still here.');
    writeFileSync(path('gone.md'), '# Gone\n\nSecond version.\n');
    const shown = await app.session.run<string>(`
      ${waitFor(`!document.querySelector('.banner[role=alert]')`)};
      return ${waitFor(`document.querySelector('.markdown-body').textContent.includes('Second version.') && document.querySelector('.markdown-body').textContent`)};
    `);
    expect(shown).toContain('Second version.');
  });

  it('keeps the editor on the same line, with the cursor on the same text, when text changes above and below', async () => {
    await activate('edited.md');
    const lineAtTop = `(() => {
      const scroller = document.querySelector('.editor-pane .cm-scroller');
      const box = document.querySelector('.editor-pane .cm-content').getBoundingClientRect();
      return document.elementFromPoint(box.left + 20, scroller.getBoundingClientRect().top + 8)?.closest('.cm-line')?.textContent ?? null;
    })()`;
    // The caret's line and its column in that line.
    const caret = `(() => {
      const selection = getSelection();
      const line = (selection.anchorNode.nodeType === 1 ? selection.anchorNode : selection.anchorNode.parentElement).closest('.cm-line');
      if (!line) return null;
      const range = document.createRange();
      range.setStart(line, 0);
      range.setEnd(selection.anchorNode, selection.anchorOffset);
      return line.textContent + ' @' + range.toString().length;
    })()`;
    const before = await app.session.run<{ top: string; caret: string }>(`
      document.querySelector('#mode-edit').click();
      const scroller = ${waitFor(`document.querySelector('.editor-pane .cm-scroller')`)};
      const heading = () => [...document.querySelectorAll('.editor-pane .cm-line')].find((line) => line.textContent === '## Section 20');
      ${waitFor(`heading() || (scroller.scrollTop += 300, false)`)};
      const place = () => {
        heading().scrollIntoView({ block: 'start' });
        document.querySelector('.editor-pane .cm-content').focus();
        const walker = document.createTreeWalker(heading(), NodeFilter.SHOW_TEXT);
        const text = [...(function* () { for (let node = walker.nextNode(); node; node = walker.nextNode()) yield node; })()].find((node) => node.data.includes('Section'));
        getSelection().collapse(text, text.data.indexOf('Section'));
      };
      // The editor may still be settling its first state and put the caret back at the start:
      // the caret counts as placed once it has stayed for a few polls.
      let held = 0;
      place();
      ${waitFor(`${caret} === '## Section 20 @3' ? ++held >= 4 : ((held = 0), heading() && place(), false)`)};
      await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
      return { top: ${waitFor(lineAtTop)}, caret: ${caret} };
    `);
    expect(before).toEqual({ top: '## Section 20', caret: '## Section 20 @3' });
    writeFileSync(
      path('edited.md'),
      sections(40, (n) => (n === 2 ? 'Inserted paragraph.\n\n'.repeat(20) : n === 20 ? 'Freshly written line.\n\n' : '')),
    );
    const after = await app.session.run<{ top: string; caret: string }>(`
      ${waitFor(`[...document.querySelectorAll('.editor-pane .cm-line')].some((line) => line.textContent === 'Freshly written line.')`)};
      await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
      return { top: ${lineAtTop}, caret: ${caret} };
    `);
    expect(after).toEqual(before);
  });

  it('keeps the JSON tree’s open nodes and selection by path when the file is rewritten', async () => {
    await activate('data.json');
    const rowOf = (key: string, nth = 0) =>
      `[...document.querySelectorAll('.json-view [role=treeitem]')].filter((row) => row.querySelector('.key')?.textContent === ${JSON.stringify(key)})[${nth}]`;
    await app.session.run(`
      document.querySelector('#mode-read').click();
      ${waitFor(rowOf('meta'))}.querySelector('.twisty').click();
      ${waitFor(`${rowOf('meta')}.getAttribute('aria-expanded') === 'false'`)};
      ${rowOf('id', 1)}.click();
      ${waitFor(`document.querySelector('.json-view .path')?.textContent === 'items[1].id'`)};
    `);
    writeFileSync(
      path('data.json'),
      JSON.stringify({ generated: { at: 2 }, items: [{ id: 1, tags: ['a'] }, { id: 2, tags: ['b', 'c'] }, { id: 3, tags: [] }], meta: { n: 2 } }),
    );
    const seen = await app.session.run<{ expanded: Record<string, string | null>; path: string | null }>(`
      ${waitFor(rowOf('generated'))};
      const rows = [...document.querySelectorAll('.json-view [role=treeitem]')];
      const expanded = {};
      for (const key of ['generated', 'items', 'meta']) {
        expanded[key] = rows.find((row) => row.querySelector('.key')?.textContent === key).getAttribute('aria-expanded');
      }
      const items = rows.filter((row) => row.getAttribute('aria-level') === '3' && row.querySelector('.index'));
      items.forEach((row, n) => (expanded['items[' + n + ']'] = row.getAttribute('aria-expanded')));
      return { expanded, path: document.querySelector('.json-view .path')?.textContent ?? null };
    `);
    expect(seen).toEqual({
      expanded: { generated: 'false', items: 'true', meta: 'false', 'items[0]': 'true', 'items[1]': 'true', 'items[2]': 'false' },
      path: 'items[1].id',
    });
  });

  it('shows an edit at the top of a file that also grew at its end, and a save keeps it', async () => {
    await activate('notes.md');
    await app.session.run(`
      document.querySelector('#mode-read').click();
      ${waitFor(`document.querySelector('.markdown-body h1')?.textContent === 'Draft title'`)};
    `);
    const paragraph = 'A paragraph the other program added at the end.';
    writeFileSync(path('notes.md'), `# Final title\n\n${notesBody}${paragraph}\n`);
    const heading = await app.session.run<string>(`
      ${waitFor(shows(paragraph))};
      return document.querySelector('.markdown-body h1').textContent;
    `);
    expect(heading).toBe('Final title');

    await app.session.run(`
      document.querySelector('#mode-edit').click();
      ${waitFor(`document.querySelector('.cm-content')`)};
    `);
    await app.session.sendKeys('.cm-content', `${Keys.control}${Keys.end}`);
    await app.session.sendKeys('.cm-content', 'My closing line.');
    await app.session.run(waitFor(`document.title.startsWith('• ')`));
    await app.session.sendKeys('.cm-content', `${Keys.control}s`);
    await app.session.run(waitFor(`!document.title.startsWith('• ') && !document.querySelector('[role=dialog]')`));
    const saved = readFileSync(path('notes.md'), 'utf8');
    expect(saved.startsWith('# Final title\n')).toBe(true);
    expect(saved).toContain(`${paragraph}\nMy closing line.`);
  });
});
