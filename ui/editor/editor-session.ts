import type { ChangeSet } from '@codemirror/state';
import type { Document } from '../model/document.svelte';
import type { SourceEditor } from './source-editor';
import { snapshotText } from './snapshot-record';
import { WriteBack } from './write-back';

export interface EditorSessionOptions {
  /** Mounted element the editor is placed in. */
  parent: HTMLElement;
  /** The active document, shown first. */
  document: Document | null;
  wrap: boolean;
  lineNumbers: boolean;
  dark: boolean;
  spelling: boolean;
  /** Whether a document is still among the open tabs. */
  isOpen: (doc: Document) => boolean;
  onCursor?: (line: number, column: number) => void;
  onScroll?: () => void;
  /** Runs the callback on the next animation frame. */
  nextFrame?: (callback: () => void) => void;
}

/**
 * One editor bound to whichever document is active. Switching documents swaps the editor's
 * state and parks the old one, with its undo history, in the document's `editorState`;
 * typing reaches the document through the write-back; text replaced from outside comes in
 * as a patch when it can, so the undo history survives.
 *
 * Takes the editor class as an argument so that this module does not pull the editor code
 * into the page before it is needed.
 */
export class EditorSession {
  readonly editor: SourceEditor;
  readonly #isOpen: (doc: Document) => boolean;
  readonly #nextFrame: (callback: () => void) => void;
  readonly #writeBack: WriteBack;
  #bound: Document | null = null;
  #seenRevision: number | null;
  #closed = false;

  constructor(Editor: typeof SourceEditor, options: EditorSessionOptions) {
    const doc = options.document;
    this.#isOpen = options.isOpen;
    this.#nextFrame = options.nextFrame ?? ((callback) => requestAnimationFrame(callback));
    this.#writeBack = new WriteBack(() => this.editor.getText());
    this.editor = new Editor({
      parent: options.parent,
      text: doc?.text ?? '',
      wrap: options.wrap,
      lineNumbers: options.lineNumbers,
      language: doc?.kind,
      onChange: (_view, changes) => this.#typed(changes),
      onCursor: options.onCursor,
      onScroll: options.onScroll,
    });
    this.editor.setDark(options.dark);
    this.editor.setSpelling(options.spelling);
    this.#seenRevision = doc?.revision ?? null;
    if (doc) this.#bind(doc, { fresh: true });
  }

  /** The document the editor shows, or null. */
  get bound(): Document | null {
    return this.#bound;
  }

  /**
   * Catches up with the active document: another document is bound in place of the
   * previous one, a new revision of the same one replaces what the editor shows.
   */
  follow(active: Document | null): void {
    if (this.#closed) return;
    if (active !== this.#bound) {
      this.#seenRevision = active?.revision ?? null;
      this.#switchTo(active);
    } else if (active && active.revision !== this.#seenRevision) {
      this.#seenRevision = active.revision;
      this.#takeOutsideChange(active);
    }
    if (this.#bound) this.editor.setLanguage(this.#bound.kind);
  }

  /** Writes waiting typing into its document now. */
  flush(): void {
    this.#writeBack.flush();
  }

  /** The last act: typing is written and the state parked in its document before the editor goes. */
  close(): void {
    if (this.#closed) return;
    this.#closed = true;
    this.flush();
    this.#park();
    this.editor.destroy();
  }

  #typed(changes: ChangeSet | null): void {
    if (this.#bound) this.#writeBack.changed(this.#bound, changes);
  }

  #switchTo(next: Document | null): void {
    const pending = this.#writeBack.pending;
    if (pending && pending !== next) this.#writeBack.flush();
    this.#park();
    this.#bound = null;
    if (next) this.#bind(next, { fresh: false });
  }

  #park(): void {
    const doc = this.#bound;
    if (doc && this.#isOpen(doc)) doc.editorState = this.editor.snapshot();
  }

  // A fresh editor already holds the document's text, so only a snapshot can add anything.
  #bind(doc: Document, { fresh }: { fresh: boolean }): void {
    this.#bound = doc;
    this.editor.setLanguage(doc.kind);
    const parked = doc.editorState;
    doc.editorState = null;
    const restored = snapshotText(parked) === doc.text && this.editor.restore(parked);
    if (!restored && !fresh) this.editor.reset(doc.text);
    const line = doc.topLine;
    if (line > 0) {
      this.#nextFrame(() => {
        if (!this.#closed && this.#bound === doc) this.editor.scrollToLine(line);
      });
    }
  }

  // The outside change wins over typing not yet written. A patch keeps the undo history;
  // should it not produce the document's text (the editor had drifted), start over from it.
  #takeOutsideChange(doc: Document): void {
    this.#writeBack.cancel();
    const change = doc.lastExternalChange;
    if (change.kind === 'patch' && this.editor.patch(change.edits)) {
      if (this.editor.getText() === doc.text) return;
    }
    this.editor.reset(doc.text);
  }
}
