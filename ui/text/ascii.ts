/** Words checked between looks at the accumulated high bits, so a file that is not ASCII is told early. */
const BLOCK_WORDS = 4096;
const HIGH_BITS = 0x80808080;

/**
 * Whether every byte is below 0x80. Whole 32-bit words are tested where the bytes are aligned
 * for them: a byte loop costs several times as much on a file of a hundred megabytes.
 */
export function isAscii(bytes: Uint8Array): boolean {
  const head = Math.min(bytes.length, (4 - (bytes.byteOffset & 3)) & 3);
  for (let i = 0; i < head; i++) if (bytes[i] & 0x80) return false;
  // Too short to reach an aligned word: a word view at an unaligned offset would throw.
  if (head === bytes.length) return true;
  const words = new Uint32Array(bytes.buffer, bytes.byteOffset + head, (bytes.length - head) >>> 2);
  for (let block = 0; block < words.length; block += BLOCK_WORDS) {
    const end = Math.min(words.length, block + BLOCK_WORDS);
    let seen = 0;
    for (let i = block; i < end; i++) seen |= words[i];
    if (seen & HIGH_BITS) return false;
  }
  for (let i = head + words.length * 4; i < bytes.length; i++) if (bytes[i] & 0x80) return false;
  return true;
}
