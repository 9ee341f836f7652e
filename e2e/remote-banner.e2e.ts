import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { fixtureFolder, launchApp, type RunningApp } from './app';
import { waitFor } from './page';

const imagesBanner = `([...document.querySelectorAll('.banners [role=status]')].map((banner) => banner.textContent.trim()).find((text) => text.includes('internet')) ?? null)`;

function showTab(name: string): string {
  return `[...document.querySelectorAll('[role=tab]')].find((tab) => tab.textContent.includes(${JSON.stringify(name)})).click();`;
}

describe('the images banner beside JSON and XML tabs', () => {
  let app: RunningApp;

  beforeAll(async () => {
    const folder = fixtureFolder({
      'photos.md': '# Photos\n\n![One](https://example.com/one.png)\n\n![Two](https://example.com/two.png)\n',
      'data.json': '{ "a": 1 }\n',
      'feed.xml': '<feed><entry/></feed>\n',
    });
    app = await launchApp({ files: ['photos.md', 'data.json', 'feed.xml'].map((name) => join(folder, name)) });
  });
  afterAll(async () => {
    await app?.close();
  });

  it('belongs to the Markdown document that holds the images', async () => {
    const onMarkdown = await app.session.run<string>(`return ${waitFor(imagesBanner)};`);
    expect(onMarkdown).toContain('2 images from the internet are hidden.');
    for (const name of ['data.json', 'feed.xml']) {
      const gone = await app.session.run<boolean>(`
        ${showTab(name)}
        return ${waitFor(`document.querySelector('[role=tab][aria-selected=true]')?.textContent.includes(${JSON.stringify(name)}) && ${imagesBanner} === null`)};
      `);
      expect(gone, name).toBe(true);
    }
    const back = await app.session.run<string>(`
      ${showTab('photos.md')}
      return ${waitFor(imagesBanner)};
    `);
    expect(back).toContain('2 images from the internet are hidden.');
  });
});
