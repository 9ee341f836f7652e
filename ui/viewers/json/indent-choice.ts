import type { JsonIndent } from './write-tree';

export const INDENT_KEY = 'nivra.json.indent';

/** The saved indentation for Format; anything missing or unknown reads as 2 spaces. */
export function readIndent(storage: Pick<Storage, 'getItem'> | null): JsonIndent {
  try {
    const value = storage?.getItem(INDENT_KEY);
    return value === '4' ? 4 : value === 'tab' ? 'tab' : 2;
  } catch {
    return 2;
  }
}

export function saveIndent(storage: Pick<Storage, 'setItem'> | null, indent: JsonIndent): void {
  try {
    storage?.setItem(INDENT_KEY, String(indent));
  } catch {
    // The choice then lasts only while the view is open.
  }
}
