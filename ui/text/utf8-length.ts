let lastText: string | null = null;
let lastLength = 0;

/**
 * The UTF-8 length of a UTF-16 text: 1 byte below U+0080, 2 below U+0800, 4 for a surrogate
 * pair (counted at its high half), 3 otherwise. The last text is remembered, so a status bar
 * asking again for an unchanged text costs nothing.
 */
export function utf8Length(text: string): number {
  if (text === lastText) return lastLength;
  // The regex engine finds the first wide character far faster than a loop; the ASCII before it is one byte each.
  const firstWide = text.search(/[^\0-\x7f]/);
  let bytes = firstWide < 0 ? text.length : firstWide;
  for (let i = bytes; i < text.length; i++) {
    const code = text.charCodeAt(i);
    if (code < 0x80) bytes += 1;
    else if (code < 0x800) bytes += 2;
    else if (code >= 0xd800 && code <= 0xdbff) {
      bytes += 4;
      if (i + 1 < text.length && (text.charCodeAt(i + 1) & 0xfc00) === 0xdc00) i++;
    } else bytes += 3;
  }
  rememberUtf8Length(text, bytes);
  return bytes;
}

/** Records a length found another way, as decoding a file's bytes does, for the next question about `text`. */
export function rememberUtf8Length(text: string, bytes: number): void {
  lastText = text;
  lastLength = bytes;
}

/** Lets go of the remembered text, which may be a closed document's whole text. */
export function forgetUtf8Length(): void {
  lastText = null;
}
