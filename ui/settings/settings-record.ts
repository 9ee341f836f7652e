export type Theme = 'system' | 'light' | 'dark' | 'sepia';
export type ReadingFont = 'sans' | 'serif';
export type Spacing = 'compact' | 'comfortable' | 'airy';

/** The user's preferences, stored as one record. */
export interface Settings {
  theme: Theme;
  font: ReadingFont;
  /** Reading text size in px. */
  fontSize: number;
  /** Reading measure in characters. */
  lineWidth: number;
  spacing: Spacing;
  boldAsHeadings: boolean;
  renderMath: boolean;
  renderDiagrams: boolean;
  remoteImages: boolean;
  /** Files changed by another program are read again as soon as they change, not only when the window comes back. */
  autoReload: boolean;
  editorWrap: boolean;
  editorLineNumbers: boolean;
  /** Underlines misspelt words in the Markdown editor. */
  checkSpelling: boolean;
  /** A start without files brings back the tabs of the last run, where they were left. */
  reopenDocuments: boolean;
  /** Vim's modes and keys in the editor. */
  vimKeys: boolean;
  outlineVisible: boolean;
  /** Outline pane width in px. */
  outlineWidth: number;
}

export const SETTINGS_KEY = 'nivra.settings.v1';

/** Field order here is the order of the stored JSON. */
export const DEFAULT_SETTINGS: Readonly<Settings> = Object.freeze({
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
  outlineVisible: true,
  outlineWidth: 272,
});

/** Ranges shared with the settings panel and the outline resizer. */
export const SETTINGS_LIMITS = Object.freeze({
  fontSize: Object.freeze({ min: 13, max: 26, step: 1 }),
  lineWidth: Object.freeze({ min: 50, max: 110, step: 2 }),
  outlineWidth: Object.freeze({ min: 200, max: 480 }),
});

const CHOICES = {
  theme: ['system', 'light', 'dark', 'sepia'],
  font: ['sans', 'serif'],
  spacing: ['compact', 'comfortable', 'airy'],
} as const;

type ChoiceField = keyof typeof CHOICES;
type NumberField = keyof typeof SETTINGS_LIMITS;

function choice<K extends ChoiceField>(input: Record<string, unknown>, field: K): Settings[K] {
  const value = input[field];
  return ((CHOICES[field] as readonly unknown[]).includes(value) ? value : DEFAULT_SETTINGS[field]) as Settings[K];
}

function integer(input: Record<string, unknown>, field: NumberField): number {
  const value = input[field];
  if (typeof value !== 'number' || !Number.isFinite(value)) return DEFAULT_SETTINGS[field];
  const { min, max } = SETTINGS_LIMITS[field];
  return Math.min(max, Math.max(min, Math.round(value)));
}

function flag(input: Record<string, unknown>, field: keyof Settings): boolean {
  const value = input[field];
  return typeof value === 'boolean' ? value : (DEFAULT_SETTINGS[field] as boolean);
}

/**
 * Makes a valid record of anything: each field keeps its value when allowed, numbers are
 * rounded and clamped, everything else falls back to the default; unknown fields are dropped.
 */
export function normalizeSettings(input: unknown): Settings {
  const record = typeof input === 'object' && input !== null ? (input as Record<string, unknown>) : {};
  return {
    theme: choice(record, 'theme'),
    font: choice(record, 'font'),
    fontSize: integer(record, 'fontSize'),
    lineWidth: integer(record, 'lineWidth'),
    spacing: choice(record, 'spacing'),
    boldAsHeadings: flag(record, 'boldAsHeadings'),
    renderMath: flag(record, 'renderMath'),
    renderDiagrams: flag(record, 'renderDiagrams'),
    remoteImages: flag(record, 'remoteImages'),
    autoReload: flag(record, 'autoReload'),
    editorWrap: flag(record, 'editorWrap'),
    editorLineNumbers: flag(record, 'editorLineNumbers'),
    checkSpelling: flag(record, 'checkSpelling'),
    reopenDocuments: flag(record, 'reopenDocuments'),
    vimKeys: flag(record, 'vimKeys'),
    outlineVisible: flag(record, 'outlineVisible'),
    outlineWidth: integer(record, 'outlineWidth'),
  };
}
