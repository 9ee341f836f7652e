import type { ViewMode } from '../model/document.svelte';
import type { FlowContext } from './flow-context';
import { readOnlyNotice } from './read-only';

/** Switches the view mode, keeping the same source line at the top of the new primary pane. */
export async function setMode(flow: FlowContext, mode: ViewMode): Promise<void> {
  if (flow.ui.mode === mode) return;
  const active = flow.tabs.active;
  if (active?.tooLargeToRender) {
    flow.ui.toast(`“${active.name}” is too large to edit here. It is shown as plain text, read-only.`, 'info');
    return;
  }
  if (active?.readOnly) {
    flow.ui.toast(readOnlyNotice(active), 'info');
    return;
  }
  const line = flow.ui.primaryPane()?.topLine() ?? 0;
  flow.ui.flushEditor();
  flow.ui.setMode(mode);
  await flow.ui.afterUpdate();
  flow.ui.primaryPane()?.scrollToLine(line);
  if (mode !== 'read') flow.ui.focusEditor();
}

export async function printDocument(flow: FlowContext): Promise<void> {
  if (!flow.tabs.active) return;
  flow.ui.flushEditor();
  if (flow.ui.mode === 'edit') await setMode(flow, 'read');
  // The reader may still show the text before the last keystrokes, or the tab shown before.
  await flow.ui.renderNow();
  await flow.ui.afterUpdate();
  flow.ui.print();
}

export function changeTextSize(flow: FlowContext, step: 1 | -1): void {
  flow.settings.update({ fontSize: flow.settings.value.fontSize + step });
}
