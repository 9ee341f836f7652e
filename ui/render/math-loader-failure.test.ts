import { expect, it, vi } from 'vitest';
import { isMathLoaded } from './engine';
import { loadMath } from './math-loader';

const exported = vi.hoisted(() => {
  let attempts = 0;
  return {
    get default(): unknown {
      attempts += 1;
      return attempts === 1 ? 'not a plugin' : () => {};
    },
  };
});

vi.mock('@vscode/markdown-it-katex', () => ({ default: exported }));

it('fails a load without a plugin function and tries again on the next call', async () => {
  await expect(loadMath()).rejects.toThrow('Math renderer failed to load');
  expect(isMathLoaded()).toBe(false);
  await expect(loadMath()).resolves.toBeUndefined();
  expect(isMathLoaded()).toBe(true);
});
