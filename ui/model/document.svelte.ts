import { fileTypeOf, kindOf, type FileKind } from '../platform/file-types';
import type { FileRef, FileVersion, OpenedFile } from '../platform/types';
import { decodeAppended } from '../text/append-decode';
import { crc32 } from '../text/crc32';
import { decodeText, decodeTextInSlices, type DecodedText } from '../text/decode';
import { lineEndingStyle, type LineEnding, type LineEndingCounts } from '../text/line-endings';
import { PieceText, type TextSlices } from '../text/piece-text';
import { findTaskToggle } from './task-toggle';
import { nextRevision, textEdits, type TextChange, type TextEdit } from './text-change';

export type ViewMode = 'read' | 'edit' | 'split';

/**
 * Markdown longer than this many characters is shown as plain, read-only text. A rendered page
 * takes about 300 MB of memory per MB of dense Markdown (tables, lists, code) and minutes to
 * convert and lay out at 20 MB, which is as far as rendering is carried.
 */
export const MARKDOWN_RENDER_LIMIT = 24 * 1024 * 1024;

/** Files larger than this are decoded a slice at a time: one call would hold the page for about a second per 100 MB. */
const SLICED_DECODE_BYTES = 4 * 1024 * 1024;

/**
 * A text at least this long that a growing file adds to is held as pieces (see `PieceText`);
 * a shorter one is copied whole at each addition, which costs little.
 */
const PIECES_FROM_CHARS = 1024 * 1024;

let documentCounter = 0;

// Changes kept for a render worker that holds an older version of the text.
const KEPT_EDITS = 64;

/**
 * One open file, untitled text or sample. The text and its file facts change only through
 * the methods below; view state (mode, banners, outline, scroll) is set by its views.
 */
export class Document {
  readonly id: string;
  /** False only for the placeholder that answers while no document is open. */
  readonly isOpen: boolean;

  #name = $state('Untitled.md');
  #text = $state.raw('');
  /** Counts the changes of the text, typing included. */
  #textVersion = 0;
  /**
   * The edits of the latest changes, the one at `i` taking version `#editsFrom + i` to the
   * next, each a list applied one after another; emptied by a change whose edits are unknown.
   */
  #edits: (readonly TextEdit[])[] = [];
  #editsFrom = 0;
  #savedText = $state.raw('');
  /**
   * The text, when a growing file's additions are held as pieces; then it is also the saved
   * text, and `#text` and `#savedText` are unused. Any other change of the text joins them.
   */
  #pieces = $state.raw<PieceText | null>(null);
  #ref = $state.raw<FileRef | null>(null);
  #eol = $state<LineEnding>('lf');
  #bom = $state(false);
  #encoding = $state('utf-8');
  #mixedEol = $state(false);
  #encodingChanged = $state(false);
  #version: FileVersion | null = null;
  /**
   * How many of the file's bytes the text was decoded from, their CRC-32, their breaks and
   * whether the last of them is a CR: what taking in bytes the file gains after them needs.
   * `#fileBytes` is null when that is not known, or the encoding is not followed so.
   */
  #fileBytes: number | null = null;
  #fileCrc = 0;
  #fileCounts: LineEndingCounts = { pairs: 0, lfs: 0, crs: 0 };
  #fileEndsWithCr = false;
  #revision = $state(nextRevision());
  #lastExternalChange: TextChange = { kind: 'reset', preserveScroll: false };
  #reloadRevision = 0;

  /** Another program changed the file while this document had unsaved edits. */
  externalChangePending = $state(false);
  /** The file was deleted or moved away while the document was open; its text stays. */
  fileMissing = $state(false);
  /** The views keep the end of the text in sight as the file grows. */
  following = $state(false);
  encodingBannerDismissed = $state(false);
  remoteBannerDismissed = $state(false);
  #mode = $state<ViewMode>('read');
  /** First visible source line when the document was last shown (fractional, zero-based). */
  topLine = 0;
  /** The editor's snapshot while the document is out of the editor; opaque to everyone else. */
  editorState: unknown = null;
  /** Folded outline entries; replaced as a whole on every change. */
  outlineCollapsed = $state.raw<ReadonlySet<string>>(new Set());
  outlineFilter = $state('');
  /** Owned by the render scheduler. */
  renderCache: unknown = null;

  readonly dirty = $derived(this.#pieces === null && this.#text !== this.#savedText);
  readonly kind: FileKind = $derived(kindOf(this.#name));
  /** Shown as plain text and never edited; see `MARKDOWN_RENDER_LIMIT`. */
  readonly tooLargeToRender = $derived(this.kind === 'markdown' && this.textLength > MARKDOWN_RENDER_LIMIT);
  /** A kind that is shown as plain text and never edited nor saved, such as a log. */
  readonly readOnly = $derived(fileTypeOf(this.kind).readOnly === true);

  private constructor(isOpen: boolean) {
    documentCounter += 1;
    this.id = `doc-${documentCounter}`;
    this.isOpen = isOpen;
  }

  /** A document read from a file; a large one is decoded while the page goes on answering. */
  static async fromOpened(opened: OpenedFile): Promise<Document> {
    const doc = new Document(true);
    const options = { xml: kindOf(opened.ref.name) === 'xml' };
    const large = opened.bytes.byteLength > SLICED_DECODE_BYTES;
    doc.#take(opened, large ? await decodeTextInSlices(opened.bytes, options) : decodeText(opened.bytes, options), {});
    return doc;
  }

  /** A document without a file whose text counts as saved: new, sample and recovered documents. */
  static fromText(name: string, text: string): Document {
    const doc = new Document(true);
    doc.#name = name;
    doc.#text = text;
    doc.#savedText = text;
    return doc;
  }

  /** The stand-in that answers while no document is open. */
  static placeholder(): Document {
    return new Document(false);
  }

  /**
   * Lets go of the text, the editor's snapshot and the render of a document whose tab has
   * closed. Reactive values last worked out from it, and not asked for since, still hold
   * its state; this way they hold nothing large.
   */
  release(): void {
    this.#text = '';
    this.#savedText = '';
    this.#pieces = null;
    this.editorState = null;
    this.renderCache = null;
    this.#edits = [];
    this.#editsFrom = this.#textVersion;
  }

  /** The view mode; a read-only document, or one too large to render, is only ever read, whatever was asked for. */
  get mode(): ViewMode {
    return this.tooLargeToRender || this.readOnly ? 'read' : this.#mode;
  }
  set mode(mode: ViewMode) {
    this.#mode = mode;
  }

  get name(): string {
    return this.#name;
  }
  /** The whole text; a text held as pieces is joined for it, once per change. */
  get text(): string {
    return this.#pieces?.toString() ?? this.#text;
  }
  /** The text as far as slicing it goes, without joining a text held as pieces. */
  get textSlices(): TextSlices {
    return this.#pieces ?? this.#text;
  }
  get textLength(): number {
    return this.textSlices.length;
  }
  get savedText(): string {
    return this.#pieces?.toString() ?? this.#savedText;
  }
  get ref(): FileRef | null {
    return this.#ref;
  }
  get eol(): LineEnding {
    return this.#eol;
  }
  get bom(): boolean {
    return this.#bom;
  }
  get encoding(): string {
    return this.#encoding;
  }
  get mixedEol(): boolean {
    return this.#mixedEol;
  }
  get encodingChanged(): boolean {
    return this.#encodingChanged;
  }
  /** The file's version the text is based on (loaded, saved or adopted); null without a file. */
  get version(): FileVersion | null {
    return this.#version;
  }
  /** The modification time of `version`. */
  get lastModified(): number | null {
    return this.#version?.modified ?? null;
  }
  get fileBytes(): number | null {
    return this.#fileBytes;
  }
  /** The CRC-32 of the `fileBytes` first bytes of the file. */
  get fileCrc(): number {
    return this.#fileCrc;
  }
  get revision(): number {
    return this.#revision;
  }
  get lastExternalChange(): TextChange {
    return this.#lastExternalChange;
  }
  /** The text is a newer version of the file taken in place, and nothing changed it since. */
  get reloadedInPlace(): boolean {
    return this.#revision === this.#reloadRevision;
  }

  /** Takes a file's bytes as the document's text and saved text; view state is left alone. */
  load(opened: OpenedFile, options: { preserveScroll?: boolean } = {}): void {
    this.#take(opened, decodeText(opened.bytes, { xml: kindOf(opened.ref.name) === 'xml' }), options);
  }

  #take(opened: OpenedFile, decoded: DecodedText, options: { preserveScroll?: boolean }): void {
    // A reload in place is told to the views as the ranges that changed, so the editor keeps
    // its cursor and scroll wherever the text around them stayed the same.
    const change: TextChange = options.preserveScroll ? { kind: 'patch', edits: textEdits(this.text, decoded.text) } : { kind: 'reset', preserveScroll: false };
    this.#ref = opened.ref;
    this.#name = opened.ref.name;
    this.#pieces = null;
    this.#text = decoded.text;
    this.#savedText = decoded.text;
    this.#eol = decoded.eol;
    this.#mixedEol = decoded.mixedEol;
    this.#bom = decoded.bom;
    this.#encoding = decoded.encoding;
    this.#encodingChanged = decoded.encodingChanged;
    this.#version = opened.version;
    this.#holdBytes(opened.bytes.subarray(0, decoded.used), decoded);
    this.externalChangePending = false;
    this.fileMissing = false;
    this.bump(change);
    if (options.preserveScroll) this.#reloadRevision = this.#revision;
  }

  /** Only files whose bytes decode one after another, in an encoding known for sure, are followed byte by byte. */
  #holdBytes(held: Uint8Array, decoded: DecodedText): void {
    const followed = (decoded.encoding === 'utf-8' || decoded.encoding === 'windows-1252') && !decoded.provisional;
    this.#fileBytes = followed ? held.length : null;
    this.#fileCrc = followed ? crc32(held) : 0;
    this.#fileCounts = decoded.counts;
    this.#fileEndsWithCr = held.length > 0 && held[held.length - 1] === 0x0d;
  }

  /**
   * Takes in `gained`, the bytes the file has after the `fileBytes` the text holds, as of
   * `version`. Like a reload in place, but the views are told only of the text added, and
   * the line-ending facts are the ones reading the whole file would give. False, changing
   * nothing, when the bytes don't continue the text's encoding.
   */
  appendFromFile(gained: Uint8Array, version: FileVersion | null): boolean {
    if (this.#fileBytes === null) return false;
    const appended = decodeAppended(gained, this.#encoding, this.#fileEndsWithCr);
    if (!appended) return false;
    const end = this.textLength;
    if (this.#pieces) this.#pieces = this.#pieces.append(appended.text);
    else if (end >= PIECES_FROM_CHARS) {
      this.#pieces = new PieceText([this.#text, appended.text]);
      this.#text = '';
      this.#savedText = '';
    } else {
      this.#text += appended.text;
      this.#savedText = this.#text;
    }
    const used = gained.subarray(0, appended.used);
    this.#fileBytes += used.length;
    this.#fileCrc = crc32(used, this.#fileCrc);
    const counts = this.#fileCounts;
    this.#fileCounts = {
      pairs: counts.pairs + appended.counts.pairs,
      lfs: counts.lfs + appended.counts.lfs,
      crs: counts.crs + appended.counts.crs,
    };
    if (used.length > 0) this.#fileEndsWithCr = used[used.length - 1] === 0x0d;
    ({ eol: this.#eol, mixedEol: this.#mixedEol } = lineEndingStyle(this.#fileCounts));
    this.#version = version;
    this.bump({ kind: 'patch', edits: [{ from: end, to: end, insert: appended.text }] });
    this.#reloadRevision = this.#revision;
    return true;
  }

  /** Replaces the text from outside the editor; the saved text stays, so this may make it dirty. */
  replaceText(text: string): void {
    this.#joinPieces();
    this.#text = text;
    this.bump({ kind: 'reset', preserveScroll: true });
  }

  /**
   * Takes typing the editor already shows, so no revision is spent; `edits` (applied one
   * after another) are how the typing changed the text, when the editor knows.
   */
  setTextFromEditor(text: string, edits: readonly TextEdit[] | null = null): void {
    this.#joinPieces();
    this.#text = text;
    this.#textChanged(edits);
  }

  /** Counts the changes of the text, typing included. */
  get textVersion(): number {
    return this.#textVersion;
  }

  /**
   * The edits, applied one after another, that took the text from version `from` to version
   * `to`; null when they are no longer known (a change replaced the text whole, or too many came since).
   */
  editsBetween(from: number, to: number): TextEdit[] | null {
    if (from < this.#editsFrom || to > this.#textVersion || from > to) return null;
    return this.#edits.slice(from - this.#editsFrom, to - this.#editsFrom).flat();
  }

  #textChanged(edits: readonly TextEdit[] | null): void {
    this.#textVersion += 1;
    if (edits === null) {
      this.#edits = [];
      this.#editsFrom = this.#textVersion;
      return;
    }
    this.#edits.push(edits);
    if (this.#edits.length > KEPT_EDITS) {
      this.#edits.shift();
      this.#editsFrom += 1;
    }
  }

  /**
   * Records a successful write. The saved text is the text that was written, not the current
   * one: typing during the save must leave the document dirty.
   */
  markSaved(text: string, ref: FileRef, version: FileVersion | null, encoding = 'utf-8'): void {
    this.#joinPieces();
    this.#savedText = text;
    this.#ref = ref;
    this.#name = ref.name;
    this.#version = version;
    // The bytes written are not counted here; the next change of the file is read whole.
    this.#fileBytes = null;
    this.#encoding = encoding;
    this.#encodingChanged = false;
    this.#mixedEol = false;
    this.externalChangePending = false;
    this.fileMissing = false;
  }

  /** Sets the style a file-less document will be saved with, as a recovered draft remembers it. */
  setLineFormat(eol: LineEnding, bom: boolean): void {
    this.#eol = eol;
    this.#bom = bom;
  }

  /** Takes the file's current version as the one the document's text is based on. */
  setVersion(version: FileVersion | null): void {
    this.#version = version;
  }

  /** Ticks or unticks the task item on a zero-based line; false when the line holds none. */
  toggleTask(line: number): boolean {
    const toggle = findTaskToggle(this.text, line);
    if (!toggle) return false;
    this.#joinPieces();
    const { offset, next } = toggle;
    this.#text = this.#text.slice(0, offset) + next + this.#text.slice(offset + 1);
    this.bump({ kind: 'patch', edits: [{ from: offset, to: offset + 1, insert: next }] });
    return true;
  }

  /** Makes a text held as pieces one string again, as text and saved text, before it is changed. */
  #joinPieces(): void {
    if (!this.#pieces) return;
    this.#text = this.#pieces.toString();
    this.#savedText = this.#text;
    this.#pieces = null;
  }

  /** Announces an outside change of the text to the views. */
  bump(change: TextChange): void {
    // The ranges of a patch are in the previous text's positions: from the last, each leaves the ones before in place.
    this.#textChanged(change.kind === 'patch' ? [...change.edits].reverse() : null);
    this.#lastExternalChange = change;
    this.#revision = nextRevision();
  }
}
