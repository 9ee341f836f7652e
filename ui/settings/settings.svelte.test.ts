import { flushSync } from 'svelte';
import { describe, expect, test } from 'vitest';
import { SETTINGS_KEY } from './settings-record';
import { SettingsStore, type DarkQuery } from './settings.svelte';

class MemoryStorage {
  items = new Map<string, string>();
  writes = 0;
  constructor(stored?: unknown) {
    if (stored !== undefined) this.items.set(SETTINGS_KEY, typeof stored === 'string' ? stored : JSON.stringify(stored));
  }
  getItem = (key: string) => this.items.get(key) ?? null;
  setItem = (key: string, value: string) => {
    this.writes++;
    this.items.set(key, value);
  };
  stored = () => JSON.parse(this.items.get(SETTINGS_KEY)!);
}

class FakeDarkQuery {
  private listeners: ((event: MediaQueryListEvent) => void)[] = [];
  constructor(public matches: boolean) {}
  addEventListener(_type: string, listener: (event: MediaQueryListEvent) => void) {
    this.listeners.push(listener);
  }
  change(matches: boolean) {
    this.matches = matches;
    this.listeners.forEach((listener) => listener({ matches } as MediaQueryListEvent));
  }
}

const store = (storage: MemoryStorage | null, dark: FakeDarkQuery | null = null) => new SettingsStore(storage, dark as unknown as DarkQuery);

describe('loading', () => {
  test.each([
    ['fontSize 40', { fontSize: 40 }, 'fontSize', 26],
    ['fontSize as text', { fontSize: '18' }, 'fontSize', 17],
    ['lineWidth 73.4', { lineWidth: 73.4 }, 'lineWidth', 73],
    ['an unknown theme', { theme: 'neon' }, 'theme', 'system'],
  ] as const)('%s', (_name, stored, field, expected) => {
    expect(store(new MemoryStorage(stored)).value[field]).toBe(expected);
  });

  test.each([
    ['no stored record', undefined],
    ['text that is not JSON', '{nope'],
    ['JSON null', 'null'],
  ])('%s gives the defaults without writing', (_name, stored) => {
    const storage = new MemoryStorage(stored);
    expect(store(storage).value.fontSize).toBe(17);
    expect(storage.writes).toBe(0);
  });

  test('unavailable storage gives the defaults', () => {
    const refusing = {
      getItem: () => {
        throw new Error('denied');
      },
      setItem: () => {
        throw new Error('denied');
      },
    } as unknown as MemoryStorage;
    const settings = store(refusing);
    expect(settings.value.theme).toBe('system');
    settings.update({ fontSize: 20 });
    expect(settings.value.fontSize).toBe(20);
    expect(store(null).value.lineWidth).toBe(72);
  });
});

describe('changing', () => {
  test('update normalises, assigns and stores; extra stored fields are dropped', () => {
    const storage = new MemoryStorage({ fontSize: 18, legacy: true });
    const settings = store(storage);
    settings.update({ fontSize: 12 });
    expect(settings.value.fontSize).toBe(13);
    expect(storage.stored().fontSize).toBe(13);
    expect('legacy' in storage.stored()).toBe(false);
    expect(Object.keys(storage.stored())).toHaveLength(17);
  });

  test('text size plus one at 26 stays 26; an invalid value resets the field', () => {
    const settings = store(new MemoryStorage({ fontSize: 26, spacing: 'airy' }));
    settings.update({ fontSize: settings.value.fontSize + 1 });
    settings.update({ spacing: 'roomy' as never });
    expect([settings.value.fontSize, settings.value.spacing]).toEqual([26, 'comfortable']);
  });

  test('reset keeps a hidden outline hidden and its width, and restores everything else', () => {
    const storage = new MemoryStorage({ theme: 'dark', fontSize: 22, outlineVisible: false, outlineWidth: 300, renderMath: false });
    const settings = store(storage);
    settings.reset();
    expect(storage.stored()).toEqual({
      theme: 'system',
      font: 'sans',
      fontSize: 17,
      lineWidth: 72,
      spacing: 'comfortable',
      boldAsHeadings: false,
      renderMath: true,
      renderDiagrams: true,
      remoteImages: false,
      autoReload: true,
      editorWrap: true,
      editorLineNumbers: false,
      checkSpelling: true,
      reopenDocuments: true,
      vimKeys: false,
      outlineVisible: false,
      outlineWidth: 300,
    });
  });

  test('unchanged fields notify nobody', () => {
    const settings = store(new MemoryStorage());
    const seen: number[] = [];
    const stop = $effect.root(() => {
      $effect(() => void seen.push(settings.value.fontSize));
    });
    flushSync();
    settings.update({ theme: 'dark' });
    flushSync();
    settings.update({ fontSize: 19 });
    flushSync();
    stop();
    expect(seen).toEqual([17, 19]);
  });
});

describe('themes', () => {
  test('system follows the operating system without a reload', () => {
    const dark = new FakeDarkQuery(false);
    const settings = store(new MemoryStorage(), dark);
    expect([settings.systemDark, settings.effectiveTheme, settings.isDark]).toEqual([false, 'light', false]);
    dark.change(true);
    expect([settings.systemDark, settings.effectiveTheme, settings.isDark]).toEqual([true, 'dark', true]);
  });

  test.each([
    ['light', true, 'light', false],
    ['dark', false, 'dark', true],
    ['sepia', true, 'sepia', false],
  ] as const)('%s with a dark system', (theme, systemDark, effective, isDark) => {
    const settings = store(new MemoryStorage({ theme }), new FakeDarkQuery(systemDark));
    expect([settings.effectiveTheme, settings.isDark]).toEqual([effective, isDark]);
  });

  test('without the media query the system counts as light', () => {
    expect(store(new MemoryStorage(), null).effectiveTheme).toBe('light');
  });
});
