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
    'data.json': JSON.stringify({
      items: [
        { id: 1, tags: ['a'] },
        { id: 2, tags: ['b'] },
      ],
      meta: { n: 1 },
    }),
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
    const banner = await app.session.run<string>(`return ${waitFor(`document.querySelector('.banner[role=alert] p')?.textContent`)};`);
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
    const banner = await app.session.run<string>(`return ${waitFor(`document.querySelector('.banner[role=alert] p')?.textContent`)};`);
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
      JSON.stringify({
        generated: { at: 2 },
        items: [
          { id: 1, tags: ['a'] },
          { id: 2, tags: ['b', 'c'] },
          { id: 3, tags: [] },
        ],
        meta: { n: 2 },
      }),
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

describe('the place in a document rewritten by another program', () => {
  const inside = sections(40, (n) => (n === 2 ? 'Inserted paragraph.\n\n'.repeat(20) : ''));
  const above = `A new paragraph at the top.\n\n${sections(40)}`;
  const rewrites: [string, string, string][] = [
    ['twenty paragraphs written into section 2', 'inside', inside],
    ['a paragraph written at the top', 'above', above],
  ];
  const names = [...rewrites.flatMap(([, name]) => [`${name}.md`, `split-${name}.md`]), 'repeated.md'];
  const folder = fixtureFolder(Object.fromEntries([...names.map((name) => [name, sections(40)]), ['other.md', '# Other\n']]));
  const path = (name: string) => join(folder, name);
  let app: RunningApp;

  beforeAll(async () => {
    app = await launchApp({ files: [...names, 'other.md'].map(path) });
    await app.session.run(waitFor(`document.querySelectorAll('[role=tab]').length === ${names.length + 1}`));
  });
  afterAll(async () => {
    await app?.close();
  });

  // Page-side helpers: where the heading of a section sits below the reader's top edge, the
  // line at the top of the editor, the section the status bar names, and the value of an
  // expression once it has held for a few frames in a row.
  const helpers = `
    const scroller = () => document.querySelector('.reader-scroll');
    const heading = (n) => [...document.querySelectorAll('.markdown-body h2')].find((h) => h.textContent === 'Section ' + n);
    const below = (n) => heading(n) ? heading(n).getBoundingClientRect().top - scroller().getBoundingClientRect().top : null;
    const editorTop = () => {
      const editor = document.querySelector('.editor-pane .cm-scroller');
      const box = document.querySelector('.editor-pane .cm-content')?.getBoundingClientRect();
      return box ? document.elementFromPoint(box.left + 20, editor.getBoundingClientRect().top + 8)?.closest('.cm-line')?.textContent ?? null : null;
    };
    const status = () => document.querySelector('.status .section')?.textContent ?? null;
    const frame = () => new Promise((resolve) => requestAnimationFrame(() => resolve()));
    const within = (deadline) => {
      if (performance.now() > deadline) throw new Error('timed out waiting for the page to hold still where wanted');
    };
    const settled = async (read, deadline = performance.now() + 45000) => {
      let last = read();
      for (let held = 0; held < 5; ) {
        within(deadline);
        await frame();
        const now = read();
        held = now !== null && now === last ? held + 1 : 0;
        last = now;
      }
      return last;
    };
    // Acts, then waits for what read gives to hold, until that passes ok; gives it.
    const settleOn = async (act, read, ok) => {
      const deadline = performance.now() + 45000;
      for (;;) {
        act();
        const value = await settled(read, deadline);
        if (ok(value)) return value;
        within(deadline);
      }
    };
    // Scrolls by hand until the heading of section n holds 10 px below the top edge, so the
    // reading mark, 24 px down, falls inside it; a document just shown may still move once.
    const placeHeading = (n) => settleOn(() => (scroller().scrollTop += below(n) - 10), () => below(n), (at) => Math.abs(at - 10) < 1);
  `;

  const activate = (name: string) => `
    [...document.querySelectorAll('[role=tab]')].find((tab) => tab.getAttribute('aria-label').startsWith(${JSON.stringify(name)})).click();
    ${waitFor(`document.title.includes(${JSON.stringify(name)}) && document.querySelector('.reader-scroll[aria-busy="false"]') && heading(1)`)};
  `;

  const rewrittenShown = waitFor(`document.querySelector('.markdown-body > .changed-on-disk')`);

  it.each(rewrites)('after %s, the reader keeps the same text at its top and reads its lines right', async (_, name, rewritten) => {
    const file = `${name}.md`;
    const before = await app.session.run<number>(`
      ${helpers}
      ${activate(file)}
      // Read on a little and come back, so the lines further down were looked up before the change too.
      await placeHeading(22);
      const at = await placeHeading(20);
      ${waitFor(`status() === 'Section 20'`)};
      return at;
    `);
    writeFileSync(path(file), rewritten);
    const after = await app.session.run<{ kept: number; status: string; back: number }>(`
      ${helpers}
      ${rewrittenShown};
      const kept = await settled(() => below(20));
      // The position stored for the document: what the status bar names, and where coming back to the tab lands.
      await placeHeading(22);
      const named = await settled(status);
      ${activate('other.md')}
      ${activate(file)}
      return { kept, status: named, back: await settled(() => below(22)) };
    `);
    expect(Math.abs(after.kept - before)).toBeLessThan(2);
    expect(after.status).toBe('Section 22');
    expect(Math.abs(after.back - before)).toBeLessThan(2);
  });

  it('keeps the same text at the top through one rewrite after another, each adding a paragraph above', async () => {
    const before = await app.session.run<number>(`
      ${helpers}
      ${activate('repeated.md')}
      return await placeHeading(20);
    `);
    const seen: number[] = [];
    for (let count = 1; count <= 4; count++) {
      writeFileSync(path('repeated.md'), `${'A new paragraph at the top.\n\n'.repeat(count)}${sections(40)}`);
      seen.push(
        await app.session.run<number>(`
          ${helpers}
          const added = () => [...document.querySelectorAll('.markdown-body > p')].filter((p) => p.textContent === 'A new paragraph at the top.').length;
          ${waitFor(`added() === ${count}`)};
          return await settled(() => below(20));
        `),
      );
    }
    // The view scrolls by whole pixels: each rewrite rounds to one, but none adds to the last one's rounding.
    for (const at of seen) expect(Math.abs(at - before)).toBeLessThan(1);
  });

  it.each(rewrites)('after %s, the editor of the split view follows the reader to the same lines', async (_, name, rewritten) => {
    const file = `split-${name}.md`;
    const before = await app.session.run<number>(`
      ${helpers}
      ${activate(file)}
      document.querySelector('#mode-split').click();
      ${waitFor(`document.querySelector('.editor-pane .cm-line')`)};
      await placeHeading(22);
      const at = await placeHeading(20);
      await settleOn(() => {}, editorTop, (top) => top === '## Section 20');
      return at;
    `);
    writeFileSync(path(file), rewritten);
    const after = await app.session.run<{ kept: number; editor: string; followed: string }>(`
      ${helpers}
      ${rewrittenShown};
      const kept = await settled(() => below(20));
      const editor = await settled(editorTop);
      await placeHeading(22);
      return { kept, editor, followed: await settled(editorTop) };
    `);
    expect(Math.abs(after.kept - before)).toBeLessThan(2);
    expect([after.editor, after.followed]).toEqual(['## Section 20', '## Section 22']);
  });
});
