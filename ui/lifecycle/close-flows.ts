import type { Document } from '../model/document.svelte';
import { forgetUtf8Length } from '../text/utf8-length';
import type { FlowContext } from './flow-context';
import { isOpen } from './flow-context';
import type { QuestionRequest } from './lifecycle-ui';
import { saveAll, saveDocument } from './save-flows';

const TAB_REASON = 'Your changes will be lost if you don’t save them.';

function closeButtons(save: string): QuestionRequest['buttons'] {
  return [
    { value: 'save', label: save, variant: 'primary' },
    { value: 'discard', label: 'Don’t save', variant: 'danger' },
    { value: 'cancel', label: 'Cancel', variant: 'plain' },
  ];
}

/** Dialog C for one document, or the one question for several; saves what the user chose to save. */
async function askAndSave(flow: FlowContext, dirty: readonly Document[], reason: string): Promise<'saved' | 'discard' | 'cancel'> {
  const [only] = dirty;
  const answer = await flow.ui.ask(
    dirty.length === 1
      ? { title: `Save changes to “${only.name}”?`, body: TAB_REASON, buttons: closeButtons('Save'), cancelValue: 'cancel' }
      : {
          title: `Save changes to ${dirty.length} documents?`,
          body: `These documents have unsaved changes. ${reason}`,
          items: dirty.map((doc) => doc.name),
          buttons: closeButtons('Save all'),
          cancelValue: 'cancel',
        },
  );
  if (answer === 'discard') return 'discard';
  if (answer !== 'save') return 'cancel';
  const saved = dirty.length === 1 ? await saveDocument(flow, only) : await saveAll(flow, dirty);
  return saved ? 'saved' : 'cancel';
}

/**
 * Asks about the dirty documents among these until none is left: typing that reaches a
 * document while its save runs makes it dirty again, and closing then would lose it.
 */
async function settleDirty(flow: FlowContext, documents: readonly Document[], reason: string): Promise<boolean> {
  for (;;) {
    flow.ui.flushEditor();
    const dirty = documents.filter((doc) => doc.dirty);
    if (dirty.length === 0) return true;
    const outcome = await askAndSave(flow, dirty, reason);
    if (outcome !== 'saved') return outcome === 'discard';
  }
}

/** Dialog C for one document: true when it may be closed. */
export async function confirmClose(flow: FlowContext, target?: Document | null): Promise<boolean> {
  const doc = target ?? flow.tabs.active;
  return doc ? settleDirty(flow, [doc], TAB_REASON) : true;
}

/** One question for all dirty documents among these: true when the caller may discard them. */
export function confirmDiscardMany(flow: FlowContext, documents: readonly Document[], reason: string): Promise<boolean> {
  return settleDirty(flow, documents, reason);
}

// A closed file goes into the history as it was left; untitled documents are gone for good.
function forget(flow: FlowContext, doc: Document): void {
  flow.tabs.remove(doc.id);
  const ref = doc.ref;
  if (ref) {
    if (!flow.tabs.documents.some((other) => other.ref?.id === ref.id)) flow.platform.releaseAssets(ref);
    flow.closedTabs.push({ ref, mode: doc.mode, topLine: doc.topLine });
  }
  doc.release();
  forgetUtf8Length();
}

export async function closeTabs(flow: FlowContext, documents: readonly Document[]): Promise<boolean> {
  const open = documents.filter((doc) => isOpen(flow, doc));
  if (open.length === 0) return true;
  if (!(await confirmDiscardMany(flow, open, TAB_REASON))) return false;
  for (const doc of open) forget(flow, doc);
  flow.ui.updateWindowTitle();
  return true;
}

export async function closeTab(flow: FlowContext, target?: Document | null): Promise<void> {
  const doc = target ?? flow.tabs.active;
  if (doc) await closeTabs(flow, [doc]);
}

export function closeOtherTabs(flow: FlowContext, keep: Document): Promise<boolean> {
  return closeTabs(
    flow,
    flow.tabs.documents.filter((doc) => doc !== keep),
  );
}

export function closeTabsToTheRight(flow: FlowContext, from: Document): Promise<boolean> {
  const documents = flow.tabs.documents;
  const at = documents.indexOf(from);
  return closeTabs(flow, at < 0 ? [] : documents.slice(at + 1));
}

/** Closes what can go without a question: documents neither dirty nor changed on disk. */
export function closeSavedTabs(flow: FlowContext): Promise<boolean> {
  return closeTabs(
    flow,
    flow.tabs.documents.filter((doc) => !doc.dirty && !doc.externalChangePending),
  );
}

/** Asked before the window closes; runs `closing` (the session kept, the drafts cleared) when it may. */
export async function confirmWindowClose(flow: FlowContext, closing: () => Promise<void>): Promise<boolean> {
  if (flow.ui.dialogOpen) return false;
  try {
    flow.ui.closeOverlays();
    if (!(await confirmDiscardMany(flow, flow.tabs.documents, 'Nivra is closing.'))) return false;
    await closing();
    return true;
  } catch (error) {
    console.error(error);
    return flow.tabs.documents.every((doc) => !doc.dirty);
  }
}
