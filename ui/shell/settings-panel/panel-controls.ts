import { SETTINGS_LIMITS, type Settings } from '../../settings/settings-record';

type ChoiceField = 'theme' | 'font' | 'spacing';
type SwitchField =
  | 'boldAsHeadings'
  | 'renderDiagrams'
  | 'renderMath'
  | 'remoteImages'
  | 'autoReload'
  | 'editorWrap'
  | 'editorLineNumbers'
  | 'checkSpelling'
  | 'reopenDocuments'
  | 'vimKeys';

export interface ChoiceGroup<F extends ChoiceField = ChoiceField> {
  field: F;
  label: string;
  options: readonly { label: string; value: Settings[F] }[];
}

export const THEME_GROUP: ChoiceGroup<'theme'> = {
  field: 'theme',
  label: 'Theme',
  options: [
    { label: 'Auto', value: 'system' },
    { label: 'Light', value: 'light' },
    { label: 'Dark', value: 'dark' },
    { label: 'Sepia', value: 'sepia' },
  ],
};

export const FONT_GROUP: ChoiceGroup<'font'> = {
  field: 'font',
  label: 'Typeface',
  options: [
    { label: 'Sans-serif', value: 'sans' },
    { label: 'Serif', value: 'serif' },
  ],
};

export const SPACING_GROUP: ChoiceGroup<'spacing'> = {
  field: 'spacing',
  label: 'Line spacing',
  options: [
    { label: 'Compact', value: 'compact' },
    { label: 'Comfortable', value: 'comfortable' },
    { label: 'Airy', value: 'airy' },
  ],
};

export const SWITCHES: readonly { field: SwitchField; label: string; hint?: string }[] = [
  { field: 'boldAsHeadings', label: 'Treat bold lines as headings', hint: 'For files that use bold lines as section titles.' },
  { field: 'renderDiagrams', label: 'Draw Mermaid diagrams', hint: 'Draws flowcharts and diagrams written in Mermaid.' },
  { field: 'renderMath', label: 'Render math formulas', hint: 'Shows formulas written between dollar signs.' },
  {
    field: 'remoteImages',
    label: 'Load images from the internet automatically',
    hint: 'Off keeps you private: websites can’t see when you open a document.',
  },
  {
    field: 'autoReload',
    label: 'Reload changed files automatically',
    hint: 'Off checks for changes only when you come back to Nivra.',
  },
  { field: 'editorWrap', label: 'Wrap long lines in the editor' },
  { field: 'editorLineNumbers', label: 'Show line numbers in the editor' },
  { field: 'checkSpelling', label: 'Check spelling', hint: 'Underlines misspelt words while you write Markdown.' },
  {
    field: 'reopenDocuments',
    label: 'Reopen documents from last time',
    hint: 'Brings your tabs back where you left them, unless Nivra starts with files.',
  },
  { field: 'vimKeys', label: 'Vim keys in the editor', hint: 'Normal and insert modes; :w saves.' },
];

const STEP_KEYS: Readonly<Record<string, 1 | -1>> = { ArrowRight: 1, ArrowDown: 1, ArrowLeft: -1, ArrowUp: -1 };

/** The option an arrow key moves to in a choice group, wrapping at both ends; null for other keys. */
export function arrowChoice<T>(values: readonly T[], current: T, key: string): T | null {
  const step = STEP_KEYS[key];
  if (!step) return null;
  const at = Math.max(0, values.indexOf(current));
  return values[(at + step + values.length) % values.length];
}

/** A slider position brought onto the line width's even grid and range. */
export function lineWidthAt(position: number): number {
  const { min, max, step } = SETTINGS_LIMITS.lineWidth;
  const snapped = min + Math.round((position - min) / step) * step;
  return Math.min(max, Math.max(min, snapped));
}
