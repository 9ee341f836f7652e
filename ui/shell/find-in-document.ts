import type { UiState } from './ui-state.svelte';

/**
 * Opens the search of the pane in front: the editor's in edit mode, else the find bar of the
 * reader or of the plain text view in its place, else the search field of the structured
 * view there. Answers whether there was one.
 */
export function findInDocument(ui: Pick<UiState, 'mode' | 'editor' | 'reader' | 'readerFind'>): boolean {
  if (ui.mode === 'edit') return ui.editor?.openSearch() ?? false;
  if (ui.readerFind) {
    void ui.readerFind.show();
    return true;
  }
  const field = ui.reader?.element()?.closest('.reader-pane')?.querySelector<HTMLInputElement>('input[type=search]');
  if (!field) return false;
  field.focus();
  field.select();
  return true;
}
