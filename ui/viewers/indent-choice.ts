/** Indentation for Format: a number of spaces or a tab. */
export type IndentChoice = 2 | 4 | 'tab';

/** The saved indentation under `key`; anything missing or unknown reads as 2 spaces. */
export function readIndent(storage: Pick<Storage, 'getItem'> | null, key: string): IndentChoice {
  try {
    const value = storage?.getItem(key);
    return value === '4' ? 4 : value === 'tab' ? 'tab' : 2;
  } catch {
    return 2;
  }
}

export function saveIndent(storage: Pick<Storage, 'setItem'> | null, key: string, indent: IndentChoice): void {
  try {
    storage?.setItem(key, String(indent));
  } catch {
    // The choice then lasts only while the view is open.
  }
}

/** The indent unit a choice stands for; null (Minify) has none. */
export function indentUnit(indent: IndentChoice | null): string {
  return indent === null ? '' : indent === 'tab' ? '\t' : ' '.repeat(indent);
}
