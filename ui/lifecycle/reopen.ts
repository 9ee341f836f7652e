import type { FlowContext } from './flow-context';
import { openDocument } from './open-flows';
import { reportError } from './report-error';

/**
 * Opens the newest closed file again, where it was left. A tab still open for the file is
 * activated instead; it keeps its own mode and position when it has edits.
 */
export async function reopenClosedTab(flow: FlowContext): Promise<void> {
  const entry = flow.closedTabs.pop();
  if (!entry) {
    flow.ui.toast('There are no closed tabs to reopen.', 'info', 2500);
    return;
  }
  try {
    const opened = await flow.platform.read(entry.ref);
    const before = new Set(flow.tabs.documents);
    const doc = await openDocument(flow, opened, true);
    if (doc.dirty) return;
    doc.topLine = entry.topLine;
    doc.mode = entry.mode;
    // A new tab is shown at its own line; a tab already on screen has to be moved there.
    if (!before.has(doc)) return;
    await flow.ui.afterUpdate();
    flow.ui.primaryPane()?.scrollToLine(entry.topLine);
  } catch (error) {
    reportError(flow.ui, error, `Couldn’t reopen “${entry.ref.name}”.`);
  }
}
