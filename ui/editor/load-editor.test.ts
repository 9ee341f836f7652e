import { expect, test, vi } from 'vitest';
import { loadEditor, loadOnce } from './load-editor';

test('concurrent callers share one load', async () => {
  const load = vi.fn(async () => 'module');
  const get = loadOnce(load);
  expect(await Promise.all([get(), get()])).toEqual(['module', 'module']);
  await get();
  expect(load).toHaveBeenCalledTimes(1);
});

test('a failed load is forgotten and the next need tries again', async () => {
  const load = vi.fn().mockRejectedValueOnce(new Error('offline')).mockResolvedValueOnce('module');
  const get = loadOnce(load);
  await expect(get()).rejects.toThrow('offline');
  await expect(get()).resolves.toBe('module');
  expect(load).toHaveBeenCalledTimes(2);
});

test('the editor module provides the editor', async () => {
  const module = await loadEditor();
  expect(typeof module.SourceEditor).toBe('function');
});
