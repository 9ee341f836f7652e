import { decodeLink } from './paths';
import { imageMediaType } from './file-types';

/** Reads an image beside a document: the document's path and the decoded relative path. */
export type AssetReader = (docPath: string, relative: string) => Promise<Uint8Array>;

export interface ObjectUrls {
  create(blob: Blob): string;
  revoke(url: string): void;
}

/**
 * Object URLs of the images beside each open document, keyed by the document's file id
 * and the source text as written. Failures are cached too, so a missing image is asked
 * for once per document, not on every render.
 */
export class AssetCache {
  private byDocument = new Map<string, Map<string, Promise<string | null>>>();

  constructor(
    private readonly readAsset: AssetReader,
    private readonly urls: ObjectUrls,
  ) {}

  resolve(docId: string, docPath: string, source: string): Promise<string | null> {
    let cache = this.byDocument.get(docId);
    if (!cache) {
      cache = new Map();
      this.byDocument.set(docId, cache);
    }
    const cached = cache.get(source);
    if (cached) return cached;
    const relative = decodeLink(source);
    const answer = this.readAsset(docPath, relative).then(
      (bytes) => this.urls.create(new Blob([bytes as Uint8Array<ArrayBuffer>], { type: imageMediaType(relative) })),
      () => null,
    );
    cache.set(source, answer);
    return answer;
  }

  release(docId: string): void {
    const cache = this.byDocument.get(docId);
    if (!cache) return;
    this.byDocument.delete(docId);
    for (const answer of cache.values()) {
      void answer.then((url) => url && this.urls.revoke(url));
    }
  }
}
