// @vitest-environment jsdom
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { fixtureFolder, launchApp, PATIENCE_MS, runProgram, type RunningApp } from './app';
import { waitFor } from './page';

const readme = [
  '# Release notes :tada:',
  '',
  '> [!WARNING]',
  '> Back up your notes first.',
  '',
  '> [!NOTE]<script>document.title = "script ran"</script>',
  '',
  'Shipped :tada: at last.',
].join('\n');

interface AlertSeen {
  kind: string;
  title: string;
  body: string;
}

// Runs in the program's page as well as here, so it is written as plain script.
function alertsIn(root: Element): AlertSeen[] {
  return [...root.querySelectorAll('.markdown-alert')].map((alert) => ({
    kind: alert.className,
    title: alert.querySelector('.markdown-alert-title')?.textContent ?? '',
    body: [...alert.children]
      .slice(1)
      .map((child) => child.textContent)
      .join('|'),
  }));
}

const expectedAlerts: AlertSeen[] = [
  { kind: 'markdown-alert markdown-alert-warning', title: 'Warning', body: 'Back up your notes first.' },
  { kind: 'markdown-alert markdown-alert-note', title: '<script>document.title = "script ran"</script>', body: '' },
];

describe('GitHub alerts and emoji short codes', () => {
  let app: RunningApp;
  let folder: string;

  beforeAll(async () => {
    folder = fixtureFolder({ 'README.md': readme });
    app = await launchApp({ files: [join(folder, 'README.md')] });
    await app.session.run(`${waitFor(`document.querySelector('.markdown-body .markdown-alert')`, PATIENCE_MS)};`);
  });

  afterAll(async () => {
    await app?.close();
  });

  it('shows alerts with their titles, in the colour of their kind, and short codes as emoji in the reader', async () => {
    const seen = await app.session.run<{ alerts: AlertSeen[]; colours: string[]; paragraph: string; heading: string; title: string }>(`
      const body = document.querySelector('.markdown-body');
      const colours = [...body.querySelectorAll('.markdown-alert-title')].map((title) => getComputedStyle(title).color);
      return {
        alerts: (${alertsIn.toString()})(body),
        colours,
        paragraph: body.querySelector(':scope > p').textContent,
        heading: body.querySelector('h1').textContent,
        title: document.title,
      };
    `);
    expect(seen.alerts).toEqual(expectedAlerts);
    expect(seen.colours[0]).not.toBe(seen.colours[1]);
    expect(seen.paragraph).toBe('Shipped 🎉 at last.');
    expect(seen.heading).toBe('Release notes 🎉');
    expect(seen.title).not.toBe('script ran');
  });

  it('writes them into the exported page', async () => {
    const { code, stderr } = await runProgram(['--export-html', 'README.html', 'README.md'], { cwd: folder, limitMs: 240000 });
    expect([code, stderr]).toEqual([0, '']);
    const page = new DOMParser().parseFromString(readFileSync(join(folder, 'README.html'), 'utf8'), 'text/html');
    const main = page.querySelector('main.markdown-body')!;
    expect(alertsIn(main)).toEqual(expectedAlerts);
    expect(main.querySelector('.markdown-alert-title svg')).not.toBeNull();
    expect(main.querySelector('script')).toBeNull();
    expect(main.textContent).toContain('Shipped 🎉 at last.');
    expect([...page.querySelectorAll('style')].map((style) => style.textContent).join('\n')).toContain('.markdown-alert-warning');
  }, 240000);
});
