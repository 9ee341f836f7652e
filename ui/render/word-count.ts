const word = /[\p{L}\p{N}][\p{L}\p{M}\p{N}'’_-]*/gu;

/** Words start with a letter or digit and run through marks, apostrophes, "_" and "-". */
export function countWords(text: string): number {
  let count = 0;
  word.lastIndex = 0;
  while (word.exec(text) !== null) count += 1;
  return count;
}
