import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { fixtureFolder, launchApp, type RunningApp } from './app';
import { press, waitFor } from './page';

// A tiny PNG with bytes that do not survive a text decoding.
const png = Uint8Array.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0xff, 0xfe, 0x80, 0x7f]);

describe('dialogs, linked documents and images', () => {
  const folder = fixtureFolder({
    'a.md': '# A',
    'b.json': '{}',
    'c.xml': '<c/>',
    'doc.md': '[next](sibling/next.md) ![logo](img/logo.png)',
    'untouched.md': 'never chosen',
  });
  const answers = join(folder, 'answers.json');
  let app: RunningApp;

  beforeAll(async () => {
    const { mkdirSync } = await import('node:fs');
    mkdirSync(join(folder, 'sibling'));
    mkdirSync(join(folder, 'img'));
    writeFileSync(join(folder, 'sibling/next.md'), '# Next');
    writeFileSync(join(folder, 'img/logo.png'), png);
    writeFileSync(answers, JSON.stringify([[join(folder, 'a.md'), join(folder, 'b.json'), join(folder, 'c.xml')], null, join(folder, 'saved'), null]));
    app = await launchApp({ files: [join(folder, 'doc.md')], args: ['--dialog-answers', answers] });
  });
  afterAll(async () => {
    await app?.close();
  });

  const filters = [{ name: 'All files', extensions: ['*'] }];

  it('opens every file chosen in the Open dialog', async () => {
    const contents = await app.session.run<string[]>(`
      const shell = window.__NIVRA_SHELL__;
      const paths = await shell.invoke('pick_files', { title: 'Open files', filters: ${JSON.stringify(filters)} });
      const texts = [];
      for (const path of paths) {
        const stat = await shell.invoke('stat_file', { path });
        texts.push(stat.name + ':' + new TextDecoder().decode(await shell.invoke('read_file', { path })));
      }
      return texts;
    `);
    expect(contents).toEqual(['a.md:# A', 'b.json:{}', 'c.xml:<c/>']);
  });

  it('a cancelled Open dialog answers nothing and remembers nothing', async () => {
    const outcome = await app.session.run<unknown[]>(`
      const shell = window.__NIVRA_SHELL__;
      const paths = await shell.invoke('pick_files', { title: 'Open files', filters: ${JSON.stringify(filters)} });
      const read = await shell.invoke('read_file', { path: ${JSON.stringify(join(folder, 'untouched.md'))} }).then(() => 'read', (e) => e);
      return [paths, read];
    `);
    expect(outcome).toEqual([[], `NotAllowed|${join(folder, 'untouched.md')} wasn't opened in Nivra`]);
  });

  it('Save answers the typed name with a document extension, and cancelling answers null', async () => {
    const chosen = await app.session.run<unknown[]>(`
      const shell = window.__NIVRA_SHELL__;
      const ask = () => shell.invoke('pick_save', { title: 'Save as', suggested: 'notes.md', near: null, filters: [], purpose: 'save' });
      return [await ask(), await ask(), await ask()];
    `);
    expect(chosen).toEqual([join(folder, 'saved.md'), null, null]);
  });

  it('follows a link to a document beside it and reads an image byte for byte', async () => {
    const result = await app.session.run<{ linked: string; text: string; image: number[] }>(`
      const shell = window.__NIVRA_SHELL__;
      const docPath = ${JSON.stringify(join(folder, 'doc.md'))};
      const linked = await shell.invoke('resolve_linked', { docPath, relative: 'sibling/next.md' });
      const text = new TextDecoder().decode(await shell.invoke('read_file', { path: linked }));
      const image = [...new Uint8Array(await shell.invoke('read_asset', { docPath, relative: 'img/logo.png' }))];
      return { linked, text, image };
    `);
    expect(result).toEqual({ linked: join(folder, 'sibling/next.md'), text: '# Next', image: [...png] });
  });

  it('keeps the draft store between calls', async () => {
    const drafts = await app.session.run<unknown[]>(`
      const shell = window.__NIVRA_SHELL__;
      await shell.invoke('drafts_write', new TextEncoder().encode('[{"draft":1}]'));
      const stored = await shell.invoke('drafts_read');
      await shell.invoke('drafts_clear');
      return [stored, await shell.invoke('drafts_read')];
    `);
    expect(drafts).toEqual(['[{"draft":1}]', '']);
  });
});

describe('a link on a formula or a drawing', () => {
  const folder = fixtureFolder({
    'formulas.md': '# Formulas\n\n<math href="index.html"><mi>x</mi></math> and <math href="export.html"><mi>y</mi></math>\n',
  });
  let app: RunningApp;

  beforeAll(async () => {
    app = await launchApp({ files: [join(folder, 'formulas.md')] });
  });
  afterAll(async () => {
    await app?.close();
  });

  const state = `({
    marker: window.__beforeTheClicks === true,
    url: location.href,
    title: document.title,
    typed: document.querySelector('.cm-content')?.textContent.startsWith('Unsaved # Formulas'),
  })`;

  it('leaves the application on its page, with its unsaved typing', async () => {
    await app.session.run(`
      ${waitFor(`document.querySelector('.markdown-body math')`)};
      ${press('e', { ctrl: true, shift: true })}
      ${waitFor(`document.querySelector('.cm-content') && document.querySelector('.markdown-body math')`)};
    `);
    await app.session.sendKeys('.cm-content', 'Unsaved ');
    const rendered = await app.session.run<(string | null)[]>(`
      ${waitFor(`document.title.startsWith('• ') && document.querySelector('.markdown-body p')?.textContent.startsWith('Unsaved # Formulas')`)};
      window.__beforeTheClicks = true;
      // As a formula would stand if the sanitizer let its link through: the view itself must refuse to go.
      const planted = document.createElement('div');
      planted.style.cssText = 'position: fixed; top: 0; left: 0; z-index: 100000; background: white; font-size: 40px';
      planted.innerHTML = '<math id="to-start" href="index.html"><mi>s</mi></math> <math id="to-export" href="export.html"><mi>e</mi></math>' +
        ' <svg width="40" height="40"><a id="drawn" xlink:href="export.html"><rect width="40" height="40"></rect></a></svg>';
      document.body.append(planted);
      return [...document.querySelectorAll('.markdown-body math')].map((math) => math.getAttribute('href'));
    `);
    expect(rendered).toEqual([null, null]);
    const expected = { marker: true, url: 'nivra://app/index.html', title: '• formulas.md – Nivra', typed: true };
    for (const selector of ['.markdown-body math', '.markdown-body p math:last-of-type', '#to-start', '#to-export', '#drawn rect']) {
      // The driver's click waits for a load the click starts, so a navigation would be under way by now.
      await app.session.click(selector);
      expect(await app.session.execute(`return ${state};`), selector).toEqual(expected);
    }
  });
});
