import CRC32 from 'crc-32';

/**
 * The CRC-32 (ISO-HDLC, as zlib computes it) of `bytes`, continued from `seed`, the CRC of
 * the bytes before them: the host checks a file's first bytes against it.
 */
export function crc32(bytes: Uint8Array, seed = 0): number {
  return CRC32.buf(bytes, seed) >>> 0;
}
