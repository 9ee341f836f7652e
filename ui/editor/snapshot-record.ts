/** An editor state with its undo history as plain JSON; `doc` is the text it was taken of. */
export interface EditorSnapshot {
  doc: string;
  [field: string]: unknown;
}

/** The text a stored snapshot was taken of, or null when the value is no snapshot. */
export function snapshotText(value: unknown): string | null {
  const doc = typeof value === 'object' && value !== null ? (value as { doc?: unknown }).doc : undefined;
  return typeof doc === 'string' ? doc : null;
}
