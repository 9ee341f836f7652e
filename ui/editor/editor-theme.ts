import { EditorView } from '@codemirror/view';

const tint = (colour: string, percent: number) => `color-mix(in srgb, var(${colour}) ${percent}%, transparent)`;

/**
 * The editor drawn with the page's theme properties, so switching the palette on the root
 * restyles it without touching the editor. The bottom padding lets the last line scroll up
 * to the top.
 */
export const editorTheme = EditorView.theme({
  '&': {
    height: '100%',
    color: 'var(--ink)',
    backgroundColor: 'var(--paper)',
    fontSize: 'var(--editor-size, 14.5px)',
  },
  '.cm-scroller': { fontFamily: 'var(--font-mono)', lineHeight: '1.65', overflow: 'auto' },
  '.cm-content': {
    padding: '28px 0 40vh',
    maxWidth: 'var(--editor-measure, 88ch)',
    margin: '0 auto',
    caretColor: 'var(--accent)',
  },
  '.cm-line': { padding: '0 28px' },
  // A ring around the whole editor says which pane takes the keys, in split view too.
  '&.cm-focused': { outline: '2px solid var(--focus)', outlineOffset: '-2px' },
  '.cm-cursor, .cm-dropCursor': { borderLeftWidth: '2px', borderLeftColor: 'var(--accent)' },
  '&.cm-focused > .cm-scroller > .cm-selectionLayer .cm-selectionBackground, .cm-selectionBackground': {
    backgroundColor: tint('--accent', 22),
  },
  '.cm-activeLine': { backgroundColor: tint('--ink', 3.5) },
  '.cm-gutters': { backgroundColor: 'var(--paper)', color: 'var(--ink-3)', border: 'none', paddingLeft: '8px' },
  '.cm-activeLineGutter': { backgroundColor: 'transparent', color: 'var(--ink)' },
  '.cm-selectionMatch': { backgroundColor: tint('--accent', 12) },
  '.cm-searchMatch': { backgroundColor: 'var(--mark)', outline: `1px solid ${tint('--ink', 25)}` },
  '.cm-searchMatch.cm-searchMatch-selected': { backgroundColor: tint('--accent', 35) },
  '.cm-panels': {
    backgroundColor: 'var(--raised)',
    color: 'var(--ink)',
    borderColor: 'var(--line)',
    fontFamily: 'var(--font-ui)',
  },
  '.cm-panels.cm-panels-top': { borderBottom: '1px solid var(--line)' },
  '.cm-placeholder': { color: 'var(--ink-3)' },
});
