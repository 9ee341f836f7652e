import type { UiState } from './ui-state.svelte';

/**
 * Opens the search of the pane in front: the editor's in edit mode, else the reader's find
 * bar, else the search field of the structured view in the reader's place. Answers whether
 * there was one.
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
