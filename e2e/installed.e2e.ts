import { join } from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { fixtureFolder, launchApp, type RunningApp } from './app';
import { waitFor } from './page';

// script/test unpacks the Debian package and names the program it installs; run alone,
// without a package, there is nothing to start.
const installed = process.env.NIVRA_INSTALLED_PROGRAM;

describe.skipIf(!installed)('the program the package installs', () => {
  let app: RunningApp | undefined;
  afterAll(async () => {
    await app?.close();
  });

  it('opens a document from its installed path', async () => {
    const folder = fixtureFolder({ 'installed.md': '# Installed\n\nFrom the package.\n' });
    app = await launchApp({ binary: installed, files: [join(folder, 'installed.md')] });
    const heading = await app.session.run<string>(`return ${waitFor(`document.querySelector('.markdown-body h1')?.textContent`, 30000)};`);
    expect(heading).toBe('Installed');
    expect(await app.session.run<string>('return document.title;')).toBe('installed.md – Nivra');
  });
});
