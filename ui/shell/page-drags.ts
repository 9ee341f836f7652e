import type { UiState } from './ui-state.svelte';

function carriesFiles(event: DragEvent): boolean {
  return event.dataTransfer?.types.includes('Files') ?? false;
}

/**
 * Follows file drags over the page in the capture phase, so no element can swallow them:
 * a counter of entered elements keeps the drop overlay up until the drag really leaves,
 * and a drop hands the files on unless a question is being asked.
 */
export function watchPageDrags(target: Window, ui: UiState, drop: (files: File[]) => void): () => void {
  let depth = 0;
  const listeners: [string, (event: DragEvent) => void][] = [
    [
      'dragenter',
      (event) => {
        if (!carriesFiles(event)) return;
        depth += 1;
        ui.dragActive = true;
      },
    ],
    [
      'dragover',
      (event) => {
        if (!carriesFiles(event)) return;
        event.preventDefault();
        if (event.dataTransfer) event.dataTransfer.dropEffect = 'copy';
      },
    ],
    [
      'dragleave',
      (event) => {
        if (!carriesFiles(event)) return;
        depth = Math.max(0, depth - 1);
        if (depth === 0) ui.dragActive = false;
      },
    ],
    [
      'drop',
      (event) => {
        if (!carriesFiles(event)) return;
        event.preventDefault();
        depth = 0;
        ui.dragActive = false;
        if (!ui.questions.shown) drop([...(event.dataTransfer?.files ?? [])]);
      },
    ],
  ];
  for (const [type, listener] of listeners) target.addEventListener(type, listener as EventListener, true);
  return () => {
    for (const [type, listener] of listeners) target.removeEventListener(type, listener as EventListener, true);
  };
}
