import { Document } from './document.svelte';
import { tabStore, type TabStore } from './tabs.svelte';

/**
 * The active document seen through one object that still answers when no document is
 * open: then every field reads from a placeholder ("Untitled.md", empty, clean).
 */
export class CurrentDocument {
  readonly #tabs: TabStore;
  readonly #placeholder = Document.placeholder();

  constructor(tabs: TabStore) {
    this.#tabs = tabs;
  }

  get #doc(): Document {
    return this.#tabs.active ?? this.#placeholder;
  }

  get isOpen() {
    return this.#tabs.active !== null;
  }
  get current() {
    return this.#tabs.active;
  }
  get id() {
    return this.#doc.id;
  }
  get name() {
    return this.#doc.name;
  }
  get text() {
    return this.#doc.text;
  }
  get savedText() {
    return this.#doc.savedText;
  }
  get ref() {
    return this.#doc.ref;
  }
  get eol() {
    return this.#doc.eol;
  }
  get bom() {
    return this.#doc.bom;
  }
  get encoding() {
    return this.#doc.encoding;
  }
  get mixedEol() {
    return this.#doc.mixedEol;
  }
  get encodingChanged() {
    return this.#doc.encodingChanged;
  }
  get lastModified() {
    return this.#doc.lastModified;
  }
  get externalChangePending() {
    return this.#doc.externalChangePending;
  }
  get dirty() {
    return this.#doc.dirty;
  }
  get revision() {
    return this.#doc.revision;
  }
  get lastExternalChange() {
    return this.#doc.lastExternalChange;
  }
  get kind() {
    return this.#doc.kind;
  }

  get encodingBannerDismissed() {
    return this.#doc.encodingBannerDismissed;
  }
  set encodingBannerDismissed(value: boolean) {
    if (this.#tabs.active) this.#tabs.active.encodingBannerDismissed = value;
  }
  get remoteBannerDismissed() {
    return this.#doc.remoteBannerDismissed;
  }
  set remoteBannerDismissed(value: boolean) {
    if (this.#tabs.active) this.#tabs.active.remoteBannerDismissed = value;
  }

  /** Ticks or unticks a task item of the active document; false when none is open. */
  toggleTask(line: number): boolean {
    return this.#tabs.active?.toggleTask(line) ?? false;
  }
}

/** The UI's view of the active document. */
export const currentDocument = new CurrentDocument(tabStore);
