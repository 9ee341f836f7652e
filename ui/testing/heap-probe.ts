// What the script heap still holds, for tests of what a closed document leaves behind.

import { getHeapSnapshot, setFlagsFromString } from 'node:v8';
import { runInNewContext } from 'node:vm';

setFlagsFromString('--expose-gc');
const gc = runInNewContext('gc') as () => void;

/** Collects garbage until finalization has had its turns. */
export async function collectGarbage(): Promise<void> {
  for (let round = 0; round < 3; round++) {
    gc();
    await new Promise((resolve) => setTimeout(resolve, 0));
  }
}

/**
 * Whether a string in the heap, after a collection, holds `head` followed at once by `tail`.
 * The two come apart so that asking makes no string that holds both.
 */
export async function heapHolds(head: string, tail: string): Promise<boolean> {
  await collectGarbage();
  const chunks: string[] = [];
  for await (const chunk of getHeapSnapshot()) chunks.push(String(chunk));
  const snapshot = chunks.join('');
  for (let at = snapshot.indexOf(head); at >= 0; at = snapshot.indexOf(head, at + 1)) {
    if (snapshot.startsWith(tail, at + head.length)) return true;
  }
  return false;
}

/** A word no other string in the heap holds, made at run time. */
export function uniqueWord(): string {
  return `w${Math.random().toString(36).slice(2)}${Date.now().toString(36)}`;
}
