import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { eventually, fixtureFolder, freshFolders, launchApp } from './app';
import { answerDialog, press, waitFor } from './page';

describe('unsaved edits after a crash', () => {
  it('are kept in the draft store and offered back at the next start', async () => {
    const folder = fixtureFolder({ 'notes.md': '# Notes\n' });
    const notes = join(folder, 'notes.md');
    const folders = freshFolders();

    const first = await launchApp({ files: [notes], folders });
    try {
      await first.session.run(`
        ${waitFor(`document.querySelector('[role=tab]')`)};
        ${press('e', { ctrl: true })}
        ${waitFor(`document.querySelector('.cm-content')`)};
      `);
      await first.session.sendKeys('.cm-content', 'Unsaved line ');
      await first.session.run(waitFor(`document.title.startsWith('• ')`));
      // Drafts are written within 2000 ms of a change.
      const draftFile = join(folders.XDG_DATA_HOME!, 'app.nivra.Nivra/recovery/unsaved-drafts.json');
      // A draft may first hold part of the typing; wait for the copy of all of it.
      const stored = () => JSON.parse(readFileSync(draftFile, 'utf8')) as { text: string }[];
      const complete = await eventually(() => existsSync(draftFile) && stored()[0]?.text === 'Unsaved line # Notes\n');
      expect(complete, 'the draft holds the whole typing').toBe(true);
      expect(stored()).toEqual([expect.objectContaining({ name: 'notes.md', text: 'Unsaved line # Notes\n', file: notes })]);
    } finally {
      // The session ends without the window's close question: as a crash would.
      await first.close();
    }

    const second = await launchApp({ files: [notes], folders });
    try {
      const question = await second.session.run<string>(`return ${waitFor(`document.querySelector('[role=alertdialog] #ask-title')?.textContent`)}`);
      expect(question).toBe('Recover unsaved changes?');
      const recovered = await second.session.run<{ title: string; tabs: number }>(`
        ${answerDialog('Recover')}
        ${waitFor(`document.title.startsWith('• ')`)};
        return { title: document.title, tabs: document.querySelectorAll('[role=tab]').length };
      `);
      expect(recovered).toEqual({ title: '• notes.md – Nivra', tabs: 1 });
      expect(readFileSync(notes, 'utf8')).toBe('# Notes\n');
    } finally {
      await second.close();
    }
  });
});
