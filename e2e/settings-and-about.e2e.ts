import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import { binary, fixtureFolder, freshFolders, launchApp } from './app';
import { waitFor } from './page';
import { Keys } from './webdriver';

const readerState = `({
  theme: document.documentElement.dataset.theme,
  measure: document.querySelector('.markdown-body')?.style.getPropertyValue('--reader-measure'),
})`;

describe('the settings panel', () => {
  it('changes the theme and the reading width live, and both are kept over a restart', async () => {
    const folder = fixtureFolder({ 'notes.md': '# Notes\n\nSome text to read.\n' });
    const notes = join(folder, 'notes.md');
    const folders = freshFolders();

    const first = await launchApp({ files: [notes], folders });
    try {
      await first.session.run(`
        ${waitFor(`document.querySelector('.markdown-body h1')`)};
        document.querySelector('[aria-controls="settings-panel"]').click();
        ${waitFor(`document.querySelector('#settings-panel [role=radio][aria-checked=true]') === document.activeElement`)};
        [...document.querySelectorAll('#settings-panel [role=radio]')].find((b) => b.textContent.trim() === 'Dark').click();
      `);
      await first.session.sendKeys('#line-width', Keys.arrowRight.repeat(3));
      const live = await first.session.run<{ theme: string; measure: string }>(`return ${waitFor(`(${readerState}).measure === '78ch' && ${readerState}`)};`);
      expect(live).toEqual({ theme: 'dark', measure: '78ch' });

      await first.session.sendKeys('#line-width', Keys.escape);
      const afterEscape = await first.session.run<{ open: boolean; focused: string | null }>(`
        ${waitFor(`!document.getElementById('settings-panel')`)};
        return { open: !!document.getElementById('settings-panel'), focused: document.activeElement?.getAttribute('aria-controls') ?? null };
      `);
      expect(afterEscape).toEqual({ open: false, focused: 'settings-panel' });
    } finally {
      await first.close();
    }

    const second = await launchApp({ files: [notes], folders });
    try {
      const restarted = await second.session.run<{ firstScript: string; classic: boolean; theme: string; measure: string }>(`
        const state = ${waitFor(`document.querySelector('.markdown-body h1') && ${readerState}`)};
        const first = document.head.querySelector('script');
        return { firstScript: new URL(first.src).pathname, classic: !first.type && !first.defer && !first.async, ...state };
      `);
      // The theme is set by the head's first, blocking script, so the first frame is already dark.
      expect(restarted).toEqual({ firstScript: '/theme-init.js', classic: true, theme: 'dark', measure: '78ch' });
    } finally {
      await second.close();
    }
  });
});

/** The npm package of each bundled module, by the module's path. */
function bundledPackages(): string[] {
  const ids = JSON.parse(readFileSync(resolve(__dirname, '../build/ui-bundle-modules.json'), 'utf8')) as string[];
  const names = ids.flatMap((id) => {
    const virtual = /^\0([^/]+)\//.exec(id);
    if (virtual) return [virtual[1]];
    const installed = /.*\/node_modules\/((?:@[^/]+\/)?[^/]+)\//.exec(id);
    return installed ? [installed[1]] : [];
  });
  return [...new Set(names)].sort();
}

describe('the third-party licences', () => {
  it('name every package of the UI bundle and the linked Debian libraries', async () => {
    const app = await launchApp({ folders: freshFolders() });
    try {
      const notices = await app.session.run<string>(`
        ${waitFor(`document.querySelector('[aria-controls="settings-panel"]')`)};
        const response = await fetch('./third-party-licenses.txt');
        return response.ok ? await response.text() : 'HTTP ' + response.status;
      `);
      const listed = [...notices.matchAll(/^ {2}(\S+) \S+ \(.*\)$/gm)].map((match) => match[1]);
      const packages = bundledPackages();
      expect(packages).toEqual(expect.arrayContaining(['svelte', 'markdown-it', 'dompurify', 'mermaid', 'katex', '@codemirror/view']));
      expect([...new Set(listed)].sort()).toEqual(packages);
      for (const name of packages) expect(notices).toContain(`\n${'='.repeat(72)}\n${name} `);
      expect(notices).toMatch(/^ {2}libwebkit2gtk-4\.1-0\S*$/m);
      expect(notices).toMatch(/^ {2}libgtk-3-0\S*$/m);
      expect(notices).toMatch(/^ {2}libbrotli1$/m);
    } finally {
      await app.close();
    }
  });
});

describe('the version', () => {
  it("is package.json's on the command line, in the About dialog and for the automation session", async () => {
    const { version } = JSON.parse(readFileSync(resolve(__dirname, '../package.json'), 'utf8')) as { version: string };
    expect(execFileSync(binary, ['--version'], { encoding: 'utf8' })).toBe(`nivra ${version}\n`);
    const app = await launchApp({ folders: freshFolders() });
    try {
      expect(app.session.capabilities.browserVersion).toBe(version);
      await app.session.chord(Keys.control, 'k');
      const shown = await app.session.run<string>(`
        const input = ${waitFor(`document.activeElement?.matches('[role=dialog] input[role=combobox]') && document.activeElement`)};
        input.value = 'About Nivra';
        input.dispatchEvent(new Event('input', { bubbles: true }));
        ${waitFor(`document.querySelector('[role=dialog] [role=option][aria-selected=true] .label')?.textContent === 'About Nivra'`)};
        input.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true }));
        return ${waitFor(`document.querySelector('.version')?.textContent`)};
      `);
      expect(shown).toBe(`Version ${version} · Linux app`);
    } finally {
      await app.close();
    }
  });
});
