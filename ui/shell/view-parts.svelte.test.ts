import { describe, expect, test, vi } from 'vitest';
import { VIEW_LOAD_FAILED, ViewPartsRegistry, type ViewParts } from './view-parts.svelte';

const parts = { View: vi.fn(), Status: vi.fn(), Bar: vi.fn() } as unknown as ViewParts;

describe('ViewPartsRegistry', () => {
  test('loads a kind once, even when asked again while loading', async () => {
    const load = vi.fn(async () => parts);
    const registry = new ViewPartsRegistry({ json: load }, vi.fn());
    registry.need('json');
    registry.need('json');
    expect(registry.get('json')).toBeNull();
    await vi.waitFor(() => expect(registry.get('json')).toBe(parts));
    registry.need('json');
    expect(load).toHaveBeenCalledTimes(1);
  });

  test('a failed load is reported and the next need tries again', async () => {
    const report = vi.fn();
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const load = vi.fn().mockRejectedValueOnce(new Error('offline')).mockResolvedValueOnce(parts);
    const registry = new ViewPartsRegistry({ json: load }, report);
    registry.need('json');
    await vi.waitFor(() => expect(report).toHaveBeenCalledWith(VIEW_LOAD_FAILED));
    registry.need('json');
    await vi.waitFor(() => expect(registry.get('json')).toBe(parts));
    error.mockRestore();
  });

  test('Markdown and kinds without views have no parts', () => {
    const registry = new ViewPartsRegistry({ json: async () => parts }, vi.fn());
    expect(registry.supports('markdown')).toBe(false);
    expect(registry.supports('xml')).toBe(false);
    expect(registry.supports('json')).toBe(true);
    registry.need('xml');
    expect(registry.get('xml')).toBeNull();
  });
});
