import type { DocumentKind, KindParts } from '../kinds/kind';
import type { FileKind } from '../platform/file-types';

export const VIEW_LOAD_FAILED = 'This view could not be loaded. Check your connection and reload.';

/**
 * The kinds' parts: those at hand at once, the others loaded the first time a document of
 * their kind is active. One load per kind runs at a time; after a failure the next need tries again.
 */
export class ViewPartsRegistry {
  #loaded = $state.raw<Partial<Record<FileKind, KindParts>>>({});
  readonly #loading = new Set<FileKind>();

  constructor(
    private readonly kinds: Readonly<Record<FileKind, Pick<DocumentKind, 'parts'>>>,
    private readonly reportFailure: (message: string) => void,
  ) {}

  get(kind: FileKind): KindParts | null {
    const parts = this.kinds[kind].parts;
    return typeof parts === 'function' ? (this.#loaded[kind] ?? null) : parts;
  }

  need(kind: FileKind): void {
    const load = this.kinds[kind].parts;
    if (typeof load !== 'function' || this.#loaded[kind] || this.#loading.has(kind)) return;
    this.#loading.add(kind);
    load()
      .then((parts) => (this.#loaded = { ...this.#loaded, [kind]: parts }))
      .catch((error: unknown) => {
        console.error(error);
        this.reportFailure(VIEW_LOAD_FAILED);
      })
      .finally(() => this.#loading.delete(kind));
  }
}
