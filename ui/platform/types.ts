import type { LineEnding } from '../text/line-endings';

/** The host's record of a file, as `stat_file` and `write_file` answer it. */
export interface FileStat {
  path: string;
  name: string;
  /** Last write in milliseconds since the epoch; null before 1970. */
  modified: number | null;
  size: number;
  /** Which file stands at the path (device and inode); null when the host does not say. */
  identity: string | null;
}

/**
 * One version of a file. Any difference is another version, whichever way it goes: a backup
 * put back over a file has an older time, and a file renamed over another may keep its time
 * and size but not its identity.
 */
export interface FileVersion {
  modified: number | null;
  size: number;
  identity: string | null;
}

export function versionOf(stat: FileStat): FileVersion {
  return { modified: stat.modified, size: stat.size, identity: stat.identity };
}

export function sameVersion(a: FileVersion | null, b: FileVersion | null): boolean {
  return a !== null && b !== null && a.modified === b.modified && a.size === b.size && a.identity === b.identity;
}

/** The UI's handle for an opened file. */
export interface FileRef {
  /** Stable key derived from the path; two refs with the same id are the same file. */
  id: string;
  name: string;
  /** The absolute path, or null for a file that came without one (a page drop). */
  native: string | null;
  writable: boolean;
}

/** What a read returns. */
export interface OpenedFile {
  ref: FileRef;
  bytes: Uint8Array;
  /** The file as looked at before its bytes were read, so a later change never goes unseen; compare only with versions of the same source. */
  version: FileVersion | null;
}

/** The outcome of opening several files: the ones read in request order, and why the others were not. */
export interface OpenBatch {
  readonly files: readonly OpenedFile[];
  /** Names without a supported extension. */
  readonly skipped: readonly string[];
  readonly failed: readonly { name: string; error: Error }[];
}

export const EMPTY_BATCH: OpenBatch = Object.freeze({
  files: Object.freeze([]),
  skipped: Object.freeze([]),
  failed: Object.freeze([]),
});

export interface SaveResult {
  ref: FileRef;
  version: FileVersion | null;
  /** The browser edition downloads instead of saving in place; the desktop never does. */
  downloaded: boolean;
}

/** A recent file as the recent list shows it. */
export interface RecentListing {
  id: string;
  name: string;
  /** The folder that holds the file. */
  location: string;
  openedAt: number;
}

/** The unsaved copy of one dirty document kept in the host's draft store. */
export interface DraftRecord {
  name: string;
  text: string;
  eol: LineEnding;
  bom: boolean;
  /** The native path of the document's file; absent for a document without one. */
  file?: string;
  /** The file's modification time when the document was last loaded or saved. */
  baseModified: number | null;
  savedAt: number;
}

export interface ExternalOpenHandlers {
  /** Receives each batch as soon as its reads have started. */
  onOpen(batch: Promise<OpenBatch>): void;
  onDragActive(active: boolean): void;
}

/** An item the host added to the page's context menu, chosen by the user. */
export type MenuAction = 'open-link' | 'copy-link-address' | 'copy-image-address';

/** A step through the reading history asked for by the pointer's back or forward button. */
export type BackForward = 'back' | 'forward';

/**
 * A watched file changed on disk, settled after a burst of writes. What it holds now is for
 * the reader to find out: the report may be taken after later changes.
 */
export interface FileChange {
  path: string;
  change: 'changed' | 'deleted' | 'appeared';
}

/** Answers whether the window may close. */
export type CloseHandler = () => Promise<boolean>;

/**
 * Everything the UI may do with files, the window and the host. Operations fail with a
 * `UserFacingError` when their message is meant for the user as it stands.
 */
export interface PlatformAdapter {
  readonly platform: 'desktop' | 'browser';
  readonly canSaveInPlace: boolean;
  readonly supportsRecent: boolean;
  readonly supportsAssetAccess: boolean;
  readonly canOpenLinkedFiles: boolean;
  readonly canRevealInFolder: boolean;

  /** `near`: the document whose folder the Open dialog starts in. */
  open(near?: FileRef | null): Promise<OpenBatch>;
  sameFile(a: FileRef, b: FileRef): Promise<boolean>;
  openFromDrop(files: Iterable<File> | ArrayLike<File>): Promise<OpenBatch>;
  read(ref: FileRef): Promise<OpenedFile>;
  /** The file's version now; null when it can't be looked at. */
  fileVersion(ref: FileRef): Promise<FileVersion | null>;
  save(ref: FileRef, bytes: Uint8Array): Promise<SaveResult>;
  saveAs(name: string, bytes: Uint8Array, near?: FileRef | null): Promise<SaveResult | null>;
  /**
   * Writes the export where the user chooses; answers the written file, or null when the user cancelled.
   * `keep`: files the export must not replace (the open documents'); choosing one is refused as a user-facing error.
   */
  exportFile(name: string, bytes: Uint8Array, mediaType: string, keep?: readonly FileRef[]): Promise<FileRef | null>;
  /** Opens an exported web page in the system's browser. */
  openExported(ref: FileRef): Promise<void>;
  listRecent(): Promise<RecentListing[]>;
  openRecent(id: string): Promise<OpenedFile>;
  addRecent(ref: FileRef): Promise<void>;
  removeRecent(id: string): Promise<void>;
  requestAssetAccess(): Promise<null>;
  hasAssetAccess(ref: FileRef): boolean;
  resolveAsset(ref: FileRef, source: string): Promise<string | null>;
  releaseAssets(ref?: FileRef | null): void;
  openLinked(ref: FileRef, target: string): Promise<OpenedFile | null>;
  openExternal(url: string): Promise<true>;
  setWindowTitle(title: string): void;
  listenForExternalOpens(handlers: ExternalOpenHandlers): () => void;
  filePath(ref: FileRef): string | null;
  saveDrafts(drafts: readonly DraftRecord[]): Promise<void>;
  loadDrafts(): Promise<DraftRecord[]>;
  draftFileOf(ref: FileRef | null): string | undefined;
  openDraftFile(path: unknown): Promise<OpenedFile | null>;
  revealInFolder(ref: FileRef): Promise<void>;
  /**
   * Names the file a print to PDF proposes: `fileName` in `folder`, or in a folder of the
   * system's choice for null; a PDF printed there gets the document's `marks`.
   */
  namePrintFile(fileName: string, folder: string | null, marks: PrintMark[]): Promise<void>;
  processStartMs(): Promise<number | null>;
  startupSteps(): Promise<[string, number | null][]>;
  onCloseRequested(handler: CloseHandler): () => void;
  /** Subscribes to the context menu's own items; returns the function that unsubscribes. */
  onMenuAction(handler: (action: MenuAction) => void): () => void;
  /** Subscribes to the pointer's back and forward buttons; returns the function that unsubscribes. */
  onBackForward(handler: (direction: BackForward) => void): () => void;
  /** Starts telling `onFileChanged` about the file; false when its changes can't be watched. */
  watch(ref: FileRef): Promise<boolean>;
  unwatch(ref: FileRef): void;
  onFileChanged(handler: (change: FileChange) => void): () => void;
  /**
   * What the file gained after its first `offset` bytes, when those still have the CRC-32
   * `crc`; null when the file is shorter or begins otherwise, so it must be read whole.
   */
  readFrom(ref: FileRef, offset: number, crc: number): Promise<Uint8Array | null>;
}

/**
 * A place of the printed document that the host's finished PDF points at or from: a heading
 * (level 1 to 6) for the outline, a link (`href` a "#id" of this document or a web address),
 * or an element that a link leads to (`id`). `text` is what the page shows there: the host
 * finds each place again on the printed pages by it, in the order of the document.
 */
export interface PrintMark {
  text: string;
  level?: number;
  id?: string;
  href?: string;
}
