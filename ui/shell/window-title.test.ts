import { expect, test } from 'vitest';
import { windowTitle, WindowTitle } from './window-title';

test.each([
  ['no document', null, 'Nivra'],
  ['a clean document', { name: 'notes.md', dirty: false }, 'notes.md – Nivra'],
  ['a dirty document', { name: 'notes.md', dirty: true }, '• notes.md – Nivra'],
])('%s', (_name, doc, expected) => {
  expect(windowTitle(doc)).toBe(expected);
});

test('the title is set only when it changes', () => {
  const set: string[] = [];
  const title = new WindowTitle((text) => set.push(text));
  title.update({ name: 'a.md', dirty: false });
  title.update({ name: 'a.md', dirty: false });
  title.update({ name: 'a.md', dirty: true });
  title.update(null);
  title.update(null);
  expect(set).toEqual(['a.md – Nivra', '• a.md – Nivra', 'Nivra']);
});
