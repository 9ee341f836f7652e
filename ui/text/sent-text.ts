/**
 * A text on its way to a worker. Posting a string copies it on the page's thread in one piece,
 * seconds for a text of a hundred megabytes; UTF-8 pieces are made a slice at a time and their
 * buffers move to the worker instead. A text with a lone surrogate, which UTF-8 can't carry,
 * goes as the string itself.
 */
export type SentText = { pieces: ArrayBuffer[] } | { text: string };

/** Code units per piece: about a millisecond of encoding, so the slices stay short. */
const PIECE_CHARS = 1 << 19;

const HIGH_SURROGATE_FIRST = 0xd800;
const HIGH_SURROGATE_LAST = 0xdbff;

/** `String.prototype.isWellFormed`, which the library types this code is compiled against don't name. */
type CheckedString = string & { isWellFormed?: () => boolean };

/** Encodes a text piece by piece, so a huge text can be encoded between other work on the page's thread. */
export class TextPieceEncoder {
  readonly #text: string;
  readonly #encoder = new TextEncoder();
  readonly #pieces: ArrayBuffer[] = [];
  #at = 0;
  #wellFormed = true;

  constructor(text: string) {
    this.#text = text;
  }

  get done(): boolean {
    return !this.#wellFormed || this.#at >= this.#text.length;
  }

  /** Encodes pieces until the text ends or `goOn` answers false; it is asked after each piece. */
  advance(goOn: () => boolean): void {
    const text = this.#text;
    while (!this.done) {
      let end = Math.min(text.length, this.#at + PIECE_CHARS);
      // A surrogate pair is never cut: each piece must stand on its own as UTF-8.
      const last = text.charCodeAt(end - 1);
      if (end < text.length && last >= HIGH_SURROGATE_FIRST && last <= HIGH_SURROGATE_LAST) end++;
      const piece: CheckedString = text.slice(this.#at, end);
      if (piece.isWellFormed?.() === false) {
        this.#wellFormed = false;
        this.#pieces.length = 0;
        return;
      }
      this.#pieces.push(this.#encoder.encode(piece).buffer as ArrayBuffer);
      this.#at = end;
      if (!goOn()) return;
    }
  }

  /** The finished text to send; only meaningful once `done`. */
  result(): SentText {
    return this.#wellFormed ? { pieces: this.#pieces } : { text: this.#text };
  }
}

/** A text encoded in one go, for one whose encoding takes a few milliseconds at most. */
export function sentWhole(text: string): SentText {
  const encoder = new TextPieceEncoder(text);
  encoder.advance(() => true);
  return encoder.result();
}

/** The buffers that move with a sent text. */
export function sentBuffers(sent: SentText): ArrayBuffer[] {
  return 'pieces' in sent ? sent.pieces : [];
}

/** Decodes a received text piece by piece, so a huge one can be decoded between other work on the page's thread. */
export class TextPieceDecoder {
  readonly #sent: SentText;
  readonly #decoder = new TextDecoder('utf-8', { ignoreBOM: true });
  readonly #texts: string[] = [];

  constructor(sent: SentText) {
    this.#sent = sent;
  }

  get done(): boolean {
    return 'text' in this.#sent || this.#texts.length >= this.#sent.pieces.length;
  }

  /** Decodes pieces until the text ends or `goOn` answers false; it is asked after each piece. */
  advance(goOn: () => boolean): void {
    const sent = this.#sent;
    if ('text' in sent) return;
    while (!this.done) {
      this.#texts.push(this.#decoder.decode(sent.pieces[this.#texts.length]));
      if (!goOn()) return;
    }
  }

  /** The text as the page had it, once `done`; a leading byte order mark is kept, since offsets count it. */
  result(): string {
    return 'text' in this.#sent ? this.#sent.text : this.#texts.join('');
  }
}

/** The text as the page had it; a leading byte order mark is kept, since offsets count it. */
export function receivedText(sent: SentText): string {
  const decoder = new TextPieceDecoder(sent);
  decoder.advance(() => true);
  return decoder.result();
}
