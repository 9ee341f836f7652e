import { copyFileSync, utimesSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { fixtureFolder, launchApp, secondLaunch, type RunningApp } from './app';
import { seriousViolations } from './axe';
import { clickButton, press, waitFor } from './page';
import { Keys } from './webdriver';

/**
 * Rules of the WCAG 2.2 A and AA sets that the program does not follow, each with the reason.
 * Anything not listed here must hold in every view and theme.
 */
const SKIPPED_RULES: readonly string[] = [];

/** Rules beyond WCAG that hold too: all content sits in a landmark, so it can be reached by region. */
const EXTRA_RULES: readonly string[] = ['region'];

const WIDE = { width: 1280, height: 900 };
const NARROW = { width: 700, height: 900 };

// A file in Windows-1252 (so it is converted on saving), with a picture from the web (so
// its content is held back): it raises the encoding and remote-content banners, and the
// external-change banner once it is edited here and changed on disk.
const latin1 = (text: string) => Buffer.from(text, 'latin1');
const bannerText = (version: number) => latin1(`# Café notes\n\nVersion ${version}, déjà vu.\n\n![Skyline](https://images.example.com/skyline.png)\n`);

describe('every view passes the accessibility engine in every theme', () => {
  const folder = fixtureFolder({
    'data.json': JSON.stringify({ name: 'Nivra', tags: ['reader', 'editor'], size: 3, nested: { ok: true, none: null } }, null, 2),
    'data.xml': '<?xml version="1.0"?>\n<catalog lang="en">\n  <item id="a1">First</item>\n  <!-- a note -->\n  <item>Second</item>\n</catalog>\n',
    // Too long a line for the editor, and broken, so it opens in the large-text view.
    'long.json': `{"values": [${Array.from({ length: 4000 }, (_, i) => i * 7).join(', ')}`,
    'changed.md': bannerText(1),
    // Drawn diagrams are pictures: each needs a name of its own, from its title or its kind.
    'diagrams.md': [
      '# Diagrams',
      '',
      '```mermaid\nflowchart LR\n  Write[Write] --> Read[Read]\n```',
      '',
      '## Titled',
      '',
      '```mermaid\nsequenceDiagram\n  accTitle: Saving a file\n  Editor->>Disk: write\n```',
      '',
      '```mermaid\npie title Time spent\n  "Reading" : 70\n  "Writing" : 30\n```',
      '',
    ].join('\n'),
    // Long enough that the reader places only the screens around the view, spacers standing for the rest.
    'book.md': Array.from(
      { length: 600 },
      (_, index) => `## Chapter ${index + 1}\n\n${'Words that fill the chapter and make the book long. '.repeat(8)}\n\n- a point\n- [back to the start](#chapter-1)\n`,
    ).join('\n'),
  });
  const path = (name: string) => join(folder, name);
  const files = ['welcome.md', 'data.json', 'data.xml', 'long.json', 'changed.md', 'diagrams.md', 'book.md'];
  let version = 1;
  let app: RunningApp;

  const run = (script: string) => app.session.run(script);

  async function activate(name: string) {
    await run(`
      ${waitFor(`[...document.querySelectorAll('[role=tab]')].find((tab) => tab.getAttribute('aria-label').startsWith(${JSON.stringify(name)}))`)}.click();
      ${waitFor(`document.title.includes(${JSON.stringify(name)})`)};
    `);
  }

  async function setMode(mode: 'read' | 'edit' | 'split') {
    await run(`
      document.querySelector('#mode-${mode}').click();
      ${waitFor(`document.querySelector('#document-area.mode-${mode}')`)};
      ${mode === 'read' ? '' : waitFor(`document.querySelector('.editor-pane .cm-content .cm-line')`)};
    `);
  }

  async function waitForDiagrams() {
    await run(`${waitFor(`[...document.querySelectorAll('.markdown-body .mermaid-block')].map((block) => block.dataset.rendered).join() === '1,1,1'`)};`);
  }

  async function closeWithEscape(gone: string) {
    await app.session.chord(Keys.escape);
    await run(`${waitFor(`!document.querySelector(${JSON.stringify(gone)})`)};`);
  }

  async function runFromPalette(label: string) {
    await app.session.chord(Keys.control, 'k');
    await run(`${waitFor(`document.activeElement?.getAttribute('role') === 'combobox'`)};`);
    await app.session.type(label);
    await run(`${waitFor(`document.querySelector('[role=option][aria-selected=true] .label')?.textContent === ${JSON.stringify(label)}`)};`);
    await app.session.chord(Keys.enter);
  }

  /** A view shown by a button in `scope` until Escape closes it. */
  const shownByButton = (view: string, scope: string, label: string, shown: string, gone = shown) => ({
    view,
    enter: async () => {
      await run(`
        ${clickButton(scope, label)}
        ${waitFor(`document.querySelector(${JSON.stringify(shown)})`)};
      `);
    },
    leave: () => closeWithEscape(gone),
  });

  /**
   * Every view, in the order they are visited; `leave` puts things back for the next, and
   * `excused` lists the rules that do not apply to one view, with the reason.
   */
  const views: { view: string; enter: () => Promise<void>; leave?: () => Promise<void>; excused?: Record<string, string> }[] = [
    {
      view: 'start screen',
      enter: async () => {
        await run(`
          while (document.querySelector('[role=tab]')) {
            const count = document.querySelectorAll('[role=tab]').length;
            ${press('w', { ctrl: true })}
            ${waitFor(`document.querySelectorAll('[role=tab]').length < count`)};
          }
          ${waitFor(`document.querySelector('.start h1') && document.querySelector('.start .recent li')`)};
        `);
      },
      leave: async () => {
        await secondLaunch(files.map(path), folder);
        await run(`${waitFor(`document.querySelectorAll('[role=tab]').length === ${files.length}`)};`);
      },
    },
    {
      view: 'reader',
      enter: async () => {
        await activate('welcome.md');
        await setMode('read');
        await run(`${waitFor(`document.querySelector('.markdown-body .footnotes') && document.querySelector('main .outline [role=treeitem]')`)};`);
      },
    },
    { view: 'edit', enter: () => setMode('edit') },
    { view: 'split', enter: () => setMode('split') },
    {
      view: 'diagrams in split view',
      enter: async () => {
        await activate('diagrams.md');
        await setMode('split');
        await waitForDiagrams();
      },
    },
    {
      view: 'diagrams in the reader',
      enter: async () => {
        await setMode('read');
        await waitForDiagrams();
      },
    },
    {
      view: 'outline drawer (narrow window)',
      enter: async () => {
        await setMode('read');
        await app.session.setWindowRect(NARROW);
        await run(`${waitFor(`innerWidth <= 760 && !document.querySelector('main .outline')`)};`);
        await app.session.chord(Keys.alt, 'o');
        await run(`${waitFor(`document.querySelector('[role=dialog] .outline [role=treeitem]')`)};`);
      },
      leave: async () => {
        await closeWithEscape('[role=dialog] .outline');
        await app.session.setWindowRect(WIDE);
        await run(`${waitFor(`innerWidth > 760 && document.querySelector('main .outline')`)};`);
      },
    },
    {
      ...shownByButton('more actions menu', '.topbar', 'More actions', '[role=menu] [role=menuitem]', '[role=menu]'),
      excused: {
        'target-size': 'the open menu lies over the “All open documents” button, which is no target meanwhile: a press outside the menu only closes it',
      },
    },
    shownByButton('open documents list', '.tabrow', 'All open documents', '.tabrow [role=listbox] [role=option]', '.tabrow [role=listbox]'),
    {
      view: 'banners',
      enter: async () => {
        await activate('changed.md');
        await setMode('split');
        await app.session.sendKeys('.cm-content', `${Keys.control}${Keys.end}`);
        await app.session.sendKeys('.cm-content', ' Mine.');
        await run(waitFor(`document.title.startsWith('• ')`));
        version += 1;
        writeFileSync(path('changed.md'), bannerText(version));
        const later = new Date(Date.now() + version * 5000);
        utimesSync(path('changed.md'), later, later);
        await run(`
          window.dispatchEvent(new Event('focus'));
          ${waitFor(`document.querySelector('.banners [role=alert]') && document.querySelectorAll('.banners [role=status]').length === 2`)};
        `);
      },
    },
    {
      view: 'question dialog',
      enter: async () => {
        await run(`
          ${press('w', { ctrl: true })}
          ${waitFor(`document.querySelector('[role=alertdialog] button')`)};
        `);
      },
      leave: async () => {
        await closeWithEscape('[role=alertdialog]');
        await run(`
          ${clickButton('.banners', 'Load their version')}
          ${waitFor(`!document.title.startsWith('• ') && !document.querySelector('.banners [role=alert]')`)};
        `);
      },
    },
    {
      view: 'command palette',
      enter: async () => {
        await app.session.chord(Keys.control, 'k');
        await run(`${waitFor(`document.querySelector('[role=dialog] [role=option]')`)};`);
      },
      leave: () => closeWithEscape('[role=combobox]'),
    },
    shownByButton('settings panel', '.topbar', 'Reading settings', '#settings-panel [role=radio]', '#settings-panel'),
    {
      view: 'About dialog',
      enter: async () => {
        await runFromPalette('About Nivra');
        await run(`
          ${waitFor(`document.querySelector('#about-title')`)};
          ${clickButton('[role=dialog]', 'Third-party licences')}
          ${waitFor(`document.querySelector('[role=dialog] .notices')?.textContent.length > 100`)};
        `);
      },
      leave: () => closeWithEscape('#about-title'),
    },
    {
      view: 'shortcuts dialog',
      enter: async () => {
        await run(`document.activeElement?.blur();`);
        await app.session.type('?');
        await run(`${waitFor(`document.querySelector('#shortcuts-title')`)};`);
      },
      leave: () => closeWithEscape('#shortcuts-title'),
    },
    {
      view: 'JSON tree',
      enter: async () => {
        await activate('data.json');
        await setMode('read');
        await run(`${waitFor(`document.querySelectorAll('[role=tree][aria-label="JSON structure"] [role=treeitem]').length > 3`)};`);
      },
    },
    {
      view: 'XML tree',
      enter: async () => {
        await activate('data.xml');
        await run(`${waitFor(`document.querySelectorAll('.xml-view [role=tree] [role=treeitem]').length > 3`)};`);
      },
    },
    {
      view: 'large-text view',
      enter: async () => {
        await activate('long.json');
        await run(`${waitFor(`document.querySelector('[role=region][aria-label="File text"]') && document.querySelector('.banners [role=alert]')`)};`);
      },
    },
    {
      view: 'reader showing part of a long document',
      enter: async () => {
        await activate('book.md');
        await setMode('read');
        await run(
          `${waitFor(`document.querySelector('.markdown-body h2') && !document.querySelector('.reader-scroll[aria-busy=true]') && parseFloat(document.querySelector('.markdown-body + .reader-spacer')?.style.height) > 0`)};`,
        );
      },
    },
  ];

  beforeAll(async () => {
    copyFileSync(join(__dirname, 'fixtures/welcome.md'), path('welcome.md'));
    app = await launchApp({ files: files.map(path) });
    await app.session.setWindowRect(WIDE);
    await run(`${waitFor(`document.querySelectorAll('[role=tab]').length === ${files.length}`)};`);
  });
  afterAll(async () => {
    await app?.close();
  });

  describe.each([
    ['light', 'Theme: Light'],
    ['dark', 'Theme: Dark'],
    ['sepia', 'Theme: Sepia'],
  ])('in the %s theme', (theme, command) => {
    beforeAll(async () => {
      await runFromPalette(command);
      await run(`${waitFor(`document.documentElement.dataset.theme === ${JSON.stringify(theme)}`)};`);
    });

    it.each(views)('$view', async ({ enter, leave, excused = {} }) => {
      await enter();
      const violations = await seriousViolations(app.session, {
        extra: EXTRA_RULES,
        skipped: [...SKIPPED_RULES, ...Object.keys(excused)],
      });
      await leave?.();
      expect(violations).toEqual([]);
    });
  });
});
