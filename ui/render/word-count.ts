const word = /[\p{L}\p{N}][\p{L}\p{M}\p{N}'’_-]*/gu;

// In ASCII the letters and digits are [A-Za-z0-9], and no character is a mark or a typographic
// apostrophe, so a scan of char codes finds the same words without a match object per word.
function isAsciiAlnum(code: number): boolean {
  return (code >= 97 && code <= 122) || (code >= 65 && code <= 90) || (code >= 48 && code <= 57);
}

function isAsciiWordPart(code: number): boolean {
  return isAsciiAlnum(code) || code === 39 || code === 95 || code === 45;
}

function countWordsByPattern(text: string): number {
  let count = 0;
  word.lastIndex = 0;
  while (word.exec(text) !== null) count += 1;
  return count;
}

/** Words start with a letter or digit and run through marks, apostrophes, "_" and "-". */
export function countWords(text: string): number {
  let count = 0;
  let inWord = false;
  for (let i = 0; i < text.length; i++) {
    const code = text.charCodeAt(i);
    if (code > 127) return countWordsByPattern(text);
    if (inWord && isAsciiWordPart(code)) continue;
    inWord = isAsciiAlnum(code);
    if (inWord) count += 1;
  }
  return count;
}
