import type { StructuredState } from './structured-state.svelte';
import type { ViewerHost } from './viewer-host';

/** Shows a place of the text in every pane on screen: the editor's caret and the view's request. */
export function goToPlace(host: ViewerHost, state: StructuredState<object, unknown>, from: number, to = from): void {
  if (host.mode !== 'read' && host.editor) host.editor.select(from, to);
  if (host.mode !== 'edit') state.requestGoTo(from, to);
}
