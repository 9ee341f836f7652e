import { fileStat } from './host-commands';
import type { FileStat } from './types';

/**
 * Splits `read_launch_file`'s answer: a 4-byte little-endian length, that many bytes of
 * the file's stat as UTF-8 JSON, then the file's bytes.
 */
export function parseLaunchAnswer(answer: Uint8Array): { stat: FileStat; bytes: Uint8Array } {
  if (answer.length < 4) throw new Error('The launch file answer is truncated.');
  const length = new DataView(answer.buffer, answer.byteOffset, answer.byteLength).getUint32(0, true);
  if (4 + length > answer.length) throw new Error('The launch file answer is truncated.');
  const stat = fileStat(JSON.parse(new TextDecoder().decode(answer.subarray(4, 4 + length))));
  return { stat, bytes: answer.subarray(4 + length) };
}
