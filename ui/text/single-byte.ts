// The code page is implemented here rather than taken from TextDecoder because some
// engines decode the "windows-1252" label as plain Latin-1, which would break the
// byte-for-byte round trip; the encoder needs the same table anyway.

/** Characters of bytes 0x80 to 0x9F; zero marks the five bytes the code page leaves unassigned. */
const HIGH_CONTROLS = [
  0x20ac, 0, 0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021, 0x02c6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017d, 0, 0, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013,
  0x2014, 0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0, 0x017e, 0x0178,
];

const BYTE_OF_CHAR = new Map<number, number>(HIGH_CONTROLS.flatMap((code, index) => (code === 0 ? [] : [[code, 0x80 + index] as [number, number]])));

const CHUNK = 0x4000;

/** Decodes every byte to one character; unassigned bytes become the control character of the same number. */
export function decodeWindows1252(bytes: Uint8Array): string {
  const parts: string[] = [];
  const units = new Uint16Array(Math.min(bytes.length, CHUNK));
  for (let start = 0; start < bytes.length; start += CHUNK) {
    const end = Math.min(start + CHUNK, bytes.length);
    for (let i = start; i < end; i++) {
      const byte = bytes[i];
      units[i - start] = byte >= 0x80 && byte <= 0x9f ? HIGH_CONTROLS[byte - 0x80] || byte : byte;
    }
    parts.push(String.fromCharCode.apply(null, units.subarray(0, end - start) as unknown as number[]));
  }
  return parts.join('');
}

/** Encodes one byte per code unit, or null when a unit has no byte in the code page. */
export function encodeWindows1252(text: string): Uint8Array | null {
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) {
    const code = text.charCodeAt(i);
    if (code < 0x80 || (code >= 0xa0 && code <= 0xff)) {
      bytes[i] = code;
    } else {
      const byte = BYTE_OF_CHAR.get(code);
      if (byte === undefined) return null;
      bytes[i] = byte;
    }
  }
  return bytes;
}

/** Encodes one byte per code unit, or null when the text leaves the ASCII range. */
export function encodeAscii(text: string): Uint8Array | null {
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) {
    const code = text.charCodeAt(i);
    if (code > 0x7f) return null;
    bytes[i] = code;
  }
  return bytes;
}
