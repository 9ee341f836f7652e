import { search } from '@codemirror/search';
import { EditorState, type Extension } from '@codemirror/state';
import { EditorView } from '@codemirror/view';

/**
 * The search and go-to-line panels in the words of the rest of the application (the
 * reader's find bar): capitalised labels, whole words for the options. The panel's own
 * words serve as keys; "$" stands for the number the panel fills in.
 */
export const SEARCH_PHRASES: Readonly<Record<string, string>> = Object.freeze({
  Find: 'Find in document',
  Replace: 'Replace with',
  next: 'Next',
  previous: 'Previous',
  all: 'Select all',
  'match case': 'Match case',
  regexp: 'Regular expression',
  'by word': 'Whole words',
  replace: 'Replace',
  'replace all': 'Replace all',
  close: 'Close',
  'current match': 'Current match',
  'on line': 'on line',
  'replaced match on line $': 'Replaced the match on line $',
  'replaced $ matches': 'Replaced $ matches',
  'Go to line': 'Go to line',
  go: 'Go',
});

const tint = (colour: string, percent: number) => `color-mix(in srgb, var(${colour}) ${percent}%, transparent)`;

// Drawn like the reader's find bar: fields of one width on the paper, small bordered
// buttons, the options as toggles that take the accent while on, the close cross at the end.
const panelTheme = EditorView.theme({
  '.cm-panels.cm-panels-bottom': { borderTop: '1px solid var(--line)' },
  '.cm-panel.cm-search': {
    position: 'relative',
    padding: '8px 40px 8px 12px',
    display: 'flex',
    flexWrap: 'wrap',
    alignItems: 'center',
    gap: '6px',
  },
  // The panel's line break between the find and the replace row.
  '.cm-panel.cm-search br': { display: 'block', flexBasis: '100%', height: '0', content: '""' },
  '.cm-panel.cm-search input, .cm-panel.cm-search button, .cm-panel.cm-search label': { margin: '0' },
  '.cm-panel.cm-search label': {
    display: 'inline-flex',
    alignItems: 'center',
    gap: '4px',
    padding: '3px 8px',
    border: '1px solid var(--line)',
    borderRadius: '6px',
    color: 'var(--ink-2)',
    fontSize: '12.5px',
    cursor: 'pointer',
  },
  '.cm-panel.cm-search label:has(input:checked)': {
    backgroundColor: 'var(--accent-soft)',
    borderColor: tint('--accent', 40),
    color: 'var(--accent-text)',
  },
  '.cm-panel.cm-search input[type=checkbox]': { accentColor: 'var(--accent)' },
  '.cm-textfield': {
    width: '14em',
    backgroundColor: 'var(--paper)',
    color: 'var(--ink)',
    border: '1px solid var(--line-2)',
    borderRadius: '6px',
    padding: '4px 8px',
    fontFamily: 'inherit',
    fontSize: '13px',
  },
  '.cm-textfield:focus': { outline: '2px solid var(--focus)', outlineOffset: '-1px' },
  '.cm-textfield::placeholder': { color: 'var(--ink-3)' },
  '.cm-button': {
    backgroundImage: 'none',
    backgroundColor: 'var(--raised)',
    color: 'var(--ink)',
    border: '1px solid var(--line-2)',
    borderRadius: '6px',
    padding: '3px 10px',
    fontFamily: 'inherit',
    fontSize: '12.5px',
    cursor: 'pointer',
  },
  '.cm-button:hover': { backgroundColor: tint('--ink', 5) },
  '.cm-button:active': { backgroundImage: 'none', backgroundColor: tint('--ink', 10) },
  '.cm-panel.cm-search [name=close], .cm-dialog .cm-dialog-close': {
    top: '10px',
    right: '8px',
    width: '24px',
    height: '24px',
    padding: '0',
    border: '1px solid transparent',
    borderRadius: '6px',
    color: 'var(--ink-2)',
    fontSize: '18px',
    lineHeight: '1',
    cursor: 'pointer',
  },
  '.cm-panel.cm-search [name=close]:hover, .cm-dialog .cm-dialog-close:hover': {
    borderColor: 'var(--line-2)',
    color: 'var(--ink)',
  },
  '.cm-dialog': { padding: '8px 40px 8px 12px', fontSize: '12.5px' },
  '.cm-dialog label': { display: 'inline-flex', alignItems: 'center', gap: '6px' },
});

/** Search with its panel at the top, in the application's words and colours. */
export function searchPanel(): Extension {
  return [search({ top: true }), EditorState.phrases.of(SEARCH_PHRASES), panelTheme];
}
