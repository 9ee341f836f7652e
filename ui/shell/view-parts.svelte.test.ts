import { describe, expect, test, vi } from 'vitest';
import type { KindParts } from '../kinds/kind';
import { VIEW_LOAD_FAILED, ViewPartsRegistry } from './view-parts.svelte';

const parts = { View: vi.fn(), Status: vi.fn(), Bar: vi.fn(), outlineNote: vi.fn() } as unknown as KindParts;
const atHand = { View: vi.fn(), outlineNote: vi.fn() } as unknown as KindParts;

function registry(load: () => Promise<KindParts>, report = vi.fn()) {
  return new ViewPartsRegistry({ markdown: { parts: atHand }, json: { parts: load }, xml: { parts: load }, log: { parts: atHand } }, report);
}

describe('ViewPartsRegistry', () => {
  test('loads a kind once, even when asked again while loading', async () => {
    const load = vi.fn(async () => parts);
    const kinds = registry(load);
    kinds.need('json');
    kinds.need('json');
    expect(kinds.get('json')).toBeNull();
    await vi.waitFor(() => expect(kinds.get('json')).toBe(parts));
    kinds.need('json');
    expect(load).toHaveBeenCalledTimes(1);
  });

  test('a failed load is reported and the next need tries again', async () => {
    const report = vi.fn();
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const load = vi.fn().mockRejectedValueOnce(new Error('offline')).mockResolvedValueOnce(parts);
    const kinds = registry(load, report);
    kinds.need('json');
    await vi.waitFor(() => expect(report).toHaveBeenCalledWith(VIEW_LOAD_FAILED));
    kinds.need('json');
    await vi.waitFor(() => expect(kinds.get('json')).toBe(parts));
    error.mockRestore();
  });

  test('parts at hand are there without a load', () => {
    const load = vi.fn(async () => parts);
    const kinds = registry(load);
    kinds.need('markdown');
    expect(kinds.get('markdown')).toBe(atHand);
    expect(kinds.get('log')).toBe(atHand);
    expect(load).not.toHaveBeenCalled();
  });
});
