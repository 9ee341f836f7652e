import type { Component } from 'svelte';
import type { FileKind } from '../platform/file-types';
import type { OutlineNote } from '../viewers/outline-note';

/**
 * What a structured kind shows: the reader-pane view, the status segment and the banner,
 * and what its empty outline says given the structure slot's summary.
 */
export interface ViewParts {
  // Each kind's components and note take their own summary; the shell passes the slot's.
  View: Component<any>;
  Status: Component<any>;
  Bar: Component<any>;
  outlineNote: (summary: any) => OutlineNote;
}

export type StructuredKind = Exclude<FileKind, 'markdown'>;

export const VIEW_LOAD_FAILED = 'This view could not be loaded. Check your connection and reload.';

/**
 * The structured views, loaded the first time a document of their kind is active. One load
 * per kind runs at a time; after a failure the next need tries again.
 */
export class ViewPartsRegistry {
  #parts = $state.raw<Partial<Record<StructuredKind, ViewParts>>>({});
  readonly #loading = new Set<StructuredKind>();

  constructor(
    private readonly loaders: Partial<Record<StructuredKind, () => Promise<ViewParts>>>,
    private readonly reportFailure: (message: string) => void,
  ) {}

  /** Whether the kind has structured views at all. */
  supports(kind: FileKind): boolean {
    return kind !== 'markdown' && this.loaders[kind] !== undefined;
  }

  get(kind: FileKind): ViewParts | null {
    return kind === 'markdown' ? null : (this.#parts[kind] ?? null);
  }

  need(kind: FileKind): void {
    if (kind === 'markdown' || this.#parts[kind] || this.#loading.has(kind)) return;
    const load = this.loaders[kind];
    if (!load) return;
    this.#loading.add(kind);
    load()
      .then((parts) => (this.#parts = { ...this.#parts, [kind]: parts }))
      .catch((error: unknown) => {
        console.error(error);
        this.reportFailure(VIEW_LOAD_FAILED);
      })
      .finally(() => this.#loading.delete(kind));
  }
}
