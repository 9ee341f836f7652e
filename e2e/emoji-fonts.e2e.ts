// Emoji in the reader with and without a colour emoji font: where no font can draw one,
// its short code stands in its place instead of an empty gap.
import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, expect, it } from 'vitest';
import { fixtureFolder, freshFolders, launchApp, PATIENCE_MS, type RunningApp } from './app';
import { waitFor } from './page';

const EMOJI_FONT = 'NotoColorEmoji';

/**
 * The program's folders with a font configuration that leaves the emoji font out. It sits
 * in the configuration folder because the web process's sandbox shares that folder, and
 * not the test's temporary ones.
 */
function foldersWithoutEmojiFont(): NodeJS.ProcessEnv {
  const folders = freshFolders();
  const folder = join(folders.XDG_CONFIG_HOME!, 'fontconfig');
  mkdirSync(folder);
  const file = join(folder, 'without-emoji.conf');
  writeFileSync(
    file,
    `<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <include ignore_missing="no">/etc/fonts/fonts.conf</include>
  <selectfont><rejectfont><glob>*/${EMOJI_FONT}*</glob></rejectfont></selectfont>
</fontconfig>
`,
  );
  return { ...folders, FONTCONFIG_FILE: file };
}

let app: RunningApp | undefined;

afterEach(async () => {
  await app?.close();
  app = undefined;
});

it('the emoji font is installed, as the package recommends', () => {
  expect(execFileSync('fc-list', { encoding: 'utf8' })).toContain(EMOJI_FONT);
});

it.each([
  ['with the emoji font, the emoji shows', () => freshFolders(), '🎉'],
  ['without it, the short code shows', foldersWithoutEmojiFont, ':tada:'],
])('%s', async (_, folders, shown) => {
  const folder = fixtureFolder({ 'notes.md': '# Notes\n\nEmoji: :tada: done\n' });
  app = await launchApp({ files: [join(folder, 'notes.md')], folders: folders() });
  // The reader finishes a block in the same step that places it, so once the emoji is in
  // the page it shows what it will show.
  const seen = await app.session.run<{ text: string; width: number; paragraph: string }>(`
    const emoji = ${waitFor(`document.querySelector('.markdown-body .emoji')`, PATIENCE_MS)};
    return { text: emoji.textContent, width: emoji.getBoundingClientRect().width, paragraph: emoji.parentElement.textContent };
  `);
  expect(seen.text).toBe(shown);
  expect(seen.paragraph).toBe(`Emoji: ${shown} done`);
  // Drawn, not an empty gap: an emoji is about as wide as the text is high, a short code wider.
  expect(seen.width).toBeGreaterThan(12);
});
