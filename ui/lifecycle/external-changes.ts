import type { Document } from '../model/document.svelte';
import { sameVersion } from '../platform/types';
import type { FlowContext } from './flow-context';
import { isOpen } from './flow-context';
import { followLine } from './follow-line';
import { reportError } from './report-error';

/** "Load their version": reads the file again and drops the edits. */
export async function reloadDocument(flow: FlowContext, target?: Document | null): Promise<void> {
  const doc = target ?? flow.tabs.active;
  if (!doc?.ref) return;
  const ref = doc.ref;
  try {
    const opened = await flow.platform.read(ref);
    if (doc.ref !== ref) return;
    doc.load(opened, { preserveScroll: true });
    flow.ui.updateWindowTitle();
    flow.ui.toast(`Reloaded “${doc.name}”.`, 'info', 2200);
  } catch (error) {
    reportError(flow.ui, error, 'Couldn’t reload the file.');
  }
}

/** "Keep mine": adopts the file's current version so the next save does not ask again. */
export async function keepMine(flow: FlowContext, target?: Document | null): Promise<void> {
  const doc = target ?? flow.tabs.active;
  if (!doc?.ref) return;
  doc.setVersion(await flow.platform.fileVersion(doc.ref));
  doc.externalChangePending = false;
}

/**
 * Compares every open file with the version its document holds: a clean document takes the
 * new version in, a dirty one only raises its banner. Runs on focus and visibility; one
 * check at a time.
 */
export async function checkExternalChanges(flow: FlowContext): Promise<void> {
  if (flow.checking) return;
  flow.checking = true;
  try {
    flow.ui.flushEditor();
    for (const doc of flow.tabs.documents) {
      try {
        // A followed file's changes show as they come, in the view and its marks.
        if ((await takeExternalChange(flow, doc)) && !doc.following) {
          flow.ui.toast(`“${doc.name}” changed on disk and was reloaded.`, 'info', 3000);
        }
      } catch {
        // One unreadable file must not stop the others from being checked.
      }
    }
  } finally {
    flow.checking = false;
  }
}

/**
 * Takes in another version of the document's file, older or newer: a clean document is
 * reloaded in place (answering true), a dirty one only raises its banner. A document being
 * saved, or whose file is still the version its text is based on, is left alone.
 */
export async function takeExternalChange(flow: FlowContext, doc: Document): Promise<boolean> {
  const ref = doc.ref;
  if (!ref || !ref.writable || doc.version === null || flow.saving.has(doc.id)) return false;
  const onDisk = await flow.platform.fileVersion(ref);
  if (onDisk === null || doc.ref !== ref || doc.version === null || sameVersion(onDisk, doc.version)) return false;
  // Keys typed while the host answered are still in the editor: they count as edits.
  flow.ui.flushEditor();
  if (doc.dirty) {
    doc.externalChangePending = true;
    return false;
  }
  const opened = await flow.platform.read(ref);
  flow.ui.flushEditor();
  if (doc.ref !== ref || !isOpen(flow, doc) || flow.saving.has(doc.id)) return false;
  if (doc.dirty) {
    doc.externalChangePending = true;
    return false;
  }
  // The reader is kept on the same text, wherever the change moved it; a followed one goes to the end instead.
  const pane = flow.tabs.active === doc && flow.ui.mode !== 'edit' && !doc.following ? flow.ui.primaryPane() : null;
  const before = doc.text;
  const top = pane ? pane.topLine() : doc.topLine;
  doc.load(opened, { preserveScroll: true });
  const line = followLine(before, doc.text, top);
  doc.topLine = line;
  if (pane) {
    await flow.ui.renderNow();
    flow.ui.primaryPane()?.scrollToLine(line);
  }
  return true;
}
