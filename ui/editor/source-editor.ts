import { openSearchPanel } from '@codemirror/search';
import { Compartment, EditorState, type Extension } from '@codemirror/state';
import { EditorView, lineNumbers } from '@codemirror/view';
import type { TextEdit } from '../model/text-change';
import type { FileKind } from '../platform/file-types';
import { changeReports, cursorOf, outsideChange, type ChangeReport, type CursorReport } from './change-reports';
import { editingBasics } from './editing-basics';
import { editorTheme } from './editor-theme';
import { generalKeymap } from './general-keymap';
import { languageSupport } from './language';
import { LiveText } from './live-text';
import { scrollToLine, topLine, type ScrollOptions } from './line-scroll';
import { readSnapshot, takeSnapshot } from './snapshot';
import type { EditorSnapshot } from './snapshot-record';
import { darkSlot, tokenPalette } from './token-palette';

const noSpelling = EditorView.contentAttributes.of({ spellcheck: 'false' });

function spellingSlot(check: boolean): Extension {
  return check ? [] : noSpelling;
}

export interface SourceEditorOptions {
  parent: HTMLElement;
  text: string;
  wrap: boolean;
  lineNumbers: boolean;
  /** Selection, search and copy still work. */
  readOnly?: boolean;
  language?: FileKind;
  /** After every transaction that changed the text, except changes brought in by `patch`. */
  onChange?: ChangeReport;
  /** After every transaction that moved the selection or changed the text, and after a new state. */
  onCursor?: CursorReport;
  /** On every scroll of the editor's scroller. */
  onScroll?: () => void;
}

/**
 * The source editor for Markdown, JSON and XML. It outlives the documents it shows:
 * switching documents swaps its state (`reset`, `restore`), not the editor.
 *
 * Lifetime: create it into a mounted element and call `destroy` when that element goes.
 */
export class SourceEditor {
  readonly view: EditorView;
  readonly languageConf = new Compartment();
  readonly wrapConf = new Compartment();
  readonly gutterConf = new Compartment();
  readonly themeConf = new Compartment();
  readonly spellingConf = new Compartment();
  readonly vimConf = new Compartment();
  /** The construction options; `wrap` and `lineNumbers` follow the setters. */
  readonly opts: SourceEditorOptions;
  #language: FileKind;
  #dark = false;
  #spelling = true;
  #vim: Extension | null = null;
  readonly #onScroll: (() => void) | undefined;
  readonly #live = new LiveText();

  constructor(options: SourceEditorOptions) {
    this.opts = { ...options };
    this.#language = options.language ?? 'markdown';
    this.view = new EditorView({ state: this.#freshState(options.text), parent: options.parent });
    this.#live.start(this.view.state.doc, options.text);
    this.#onScroll = options.onScroll;
    if (this.#onScroll) this.view.scrollDOM.addEventListener('scroll', this.#onScroll, { passive: true });
  }

  get language(): FileKind {
    return this.#language;
  }

  get dark(): boolean {
    return this.#dark;
  }

  setLanguage(language: FileKind): void {
    if (language === this.#language) return;
    this.#language = language;
    this.view.dispatch({ effects: this.languageConf.reconfigure(languageSupport(language)) });
  }

  setWrap(wrap: boolean): void {
    if (wrap === this.opts.wrap) return;
    this.opts.wrap = wrap;
    this.view.dispatch({ effects: this.wrapConf.reconfigure(wrap ? EditorView.lineWrapping : []) });
  }

  setLineNumbers(show: boolean): void {
    if (show === this.opts.lineNumbers) return;
    this.opts.lineNumbers = show;
    this.view.dispatch({ effects: this.gutterConf.reconfigure(show ? lineNumbers() : []) });
  }

  setDark(dark: boolean): void {
    if (dark === this.#dark) return;
    this.#dark = dark;
    this.view.dispatch({ effects: this.themeConf.reconfigure(darkSlot(dark)) });
  }

  /** Off silences the spell checker even where the language asks for it; on leaves it to the language. */
  setSpelling(check: boolean): void {
    if (check === this.#spelling) return;
    this.#spelling = check;
    this.view.dispatch({ effects: this.spellingConf.reconfigure(spellingSlot(check)) });
  }

  /** Vim's keys (from the module loaded apart, `vim-keys`), or null for the editor's own keys alone. */
  setVim(keys: Extension | null): void {
    if (keys === this.#vim) return;
    this.#vim = keys;
    this.view.dispatch({ effects: this.vimConf.reconfigure(keys ?? []) });
  }

  /** The state with its undo history, as plain JSON. */
  snapshot(): EditorSnapshot {
    return takeSnapshot(this.view.state);
  }

  /** Continues from a snapshot under the current configuration; false, and no change, when it cannot be read. */
  restore(snapshot: unknown): boolean {
    const state = readSnapshot(snapshot, this.#extensions());
    if (!state) return false;
    this.#install(state);
    return true;
  }

  /** A brand-new state: cursor at the start, no undo history. */
  reset(text: string): void {
    this.#install(this.#freshState(text));
    this.#live.start(this.view.state.doc, text);
  }

  /** Replaces the whole text as one undoable edit, reported like typing. */
  replaceAll(text: string): void {
    this.view.dispatch({
      changes: { from: 0, to: this.view.state.doc.length, insert: text },
      userEvent: 'input.format',
    });
  }

  /**
   * Brings in a change already made to the document elsewhere, as one undoable step that
   * is not reported as typing. The edits are in order and apart, in the current text's
   * offsets. False, and no change, when they do not fit the text.
   */
  patch(edits: readonly TextEdit[]): boolean {
    let end = 0;
    for (const { from, to } of edits) {
      if (!(Number.isInteger(from) && Number.isInteger(to) && from >= end && from <= to)) return false;
      end = to;
    }
    if (end > this.view.state.doc.length) return false;
    this.view.dispatch({
      changes: edits.map(({ from, to, insert }) => ({ from, to, insert })),
      userEvent: 'input.toggle',
      annotations: outsideChange.of(true),
    });
    return true;
  }

  /** Selects anchor `from` to head `to` (clamped to the text), shows it and takes focus. */
  select(from: number, to = from): void {
    const length = this.view.state.doc.length;
    const clamp = (offset: number) => Math.min(length, Math.max(0, Math.trunc(offset) || 0));
    this.view.dispatch({ selection: { anchor: clamp(from), head: clamp(to) }, scrollIntoView: true });
    this.view.focus();
  }

  getText(): string {
    return this.#live.read(this.view.state.doc);
  }

  topLine(): number {
    return topLine(this.view);
  }

  scrollToLine(line: number, options?: ScrollOptions): void {
    scrollToLine(this.view, line, options);
  }

  focus(): void {
    this.view.focus();
  }

  /** Opens the search panel, or moves focus into it when it is open already. */
  openSearch(): void {
    openSearchPanel(this.view);
  }

  destroy(): void {
    if (this.#onScroll) this.view.scrollDOM.removeEventListener('scroll', this.#onScroll);
    this.view.destroy();
  }

  #install(state: EditorState): void {
    this.view.setState(state);
    const { line, column } = cursorOf(state);
    this.opts.onCursor?.(line, column);
  }

  #freshState(text: string): EditorState {
    return EditorState.create({ doc: text, extensions: this.#extensions() });
  }

  // Order is precedence: earlier entries win over later ones at equal precedence.
  #extensions(): Extension {
    const { wrap, lineNumbers: gutter, readOnly, onChange, onCursor } = this.opts;
    return [
      this.vimConf.of(this.#vim ?? []),
      editingBasics(),
      this.spellingConf.of(spellingSlot(this.#spelling)),
      this.languageConf.of(languageSupport(this.#language)),
      tokenPalette(),
      this.themeConf.of(darkSlot(this.#dark)),
      editorTheme,
      generalKeymap(),
      readOnly ? EditorState.readOnly.of(true) : [],
      this.wrapConf.of(wrap ? EditorView.lineWrapping : []),
      this.gutterConf.of(gutter ? lineNumbers() : []),
      changeReports(onChange, onCursor),
      EditorView.updateListener.of((update) => {
        if (update.docChanged) this.#live.changed(update.startState.doc, update.state.doc, update.changes);
      }),
    ];
  }
}
