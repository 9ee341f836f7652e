import { DEFAULT_SETTINGS, normalizeSettings, SETTINGS_KEY, type Settings } from './settings-record';

export type EffectiveTheme = 'light' | 'dark' | 'sepia';

/** The part of local storage the store uses; null where storage is unavailable. */
export type SettingsStorage = Pick<Storage, 'getItem' | 'setItem'> | null;

/** The operating system's dark preference; null where the media query is unavailable. */
export type DarkQuery = Pick<MediaQueryList, 'matches' | 'addEventListener'> | null;

function loadSettings(storage: SettingsStorage): Settings {
  try {
    const stored = storage?.getItem(SETTINGS_KEY);
    return normalizeSettings(stored == null ? {} : JSON.parse(stored));
  } catch {
    return { ...DEFAULT_SETTINGS };
  }
}

/**
 * The user's preferences for the whole UI. Every change goes through `update` or `reset`,
 * so it is validated, stored and seen everywhere at once. Loading never writes: the record
 * is stored on the first change.
 */
export class SettingsStore {
  readonly #storage: SettingsStorage;
  #value: Settings;
  #systemDark = $state(false);

  readonly effectiveTheme: EffectiveTheme;
  /** Sepia counts as light. */
  readonly isDark: boolean;

  constructor(storage: SettingsStorage, darkQuery: DarkQuery) {
    this.#storage = storage;
    this.#value = $state(loadSettings(storage));
    this.effectiveTheme = $derived(this.#value.theme === 'system' ? (this.#systemDark ? 'dark' : 'light') : this.#value.theme);
    this.isDark = $derived(this.effectiveTheme === 'dark');
    if (darkQuery) {
      this.#systemDark = darkQuery.matches;
      darkQuery.addEventListener('change', (event) => (this.#systemDark = event.matches));
    }
  }

  /** The current record, observable field by field; change it through `update`. */
  get value(): Readonly<Settings> {
    return this.#value;
  }

  get systemDark(): boolean {
    return this.#systemDark;
  }

  update(changes: Partial<Settings>): void {
    this.assign(normalizeSettings({ ...$state.snapshot(this.#value), ...changes }));
    this.save();
  }

  /** Back to the defaults, except the outline's visibility and width, which are layout, not taste. */
  reset(): void {
    const { outlineVisible, outlineWidth } = this.#value;
    this.assign({ ...DEFAULT_SETTINGS, outlineVisible, outlineWidth });
    this.save();
  }

  /** Writes only the fields that differ, so readers of unchanged fields are not disturbed. */
  assign(record: Settings): void {
    const target = this.#value as unknown as Record<string, unknown>;
    for (const [field, value] of Object.entries(record)) {
      if (target[field] !== value) target[field] = value;
    }
  }

  save(): void {
    try {
      this.#storage?.setItem(SETTINGS_KEY, JSON.stringify(this.#value));
    } catch {
      // A refused write still leaves the change in effect for this page.
    }
  }
}

function pageStorage(): SettingsStorage {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}

function pageDarkQuery(): DarkQuery {
  return typeof window.matchMedia === 'function' ? window.matchMedia('(prefers-color-scheme: dark)') : null;
}

/** The UI's one settings store. */
export const settingsStore = new SettingsStore(pageStorage(), pageDarkQuery());
