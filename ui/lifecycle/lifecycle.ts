import type { Document, ViewMode } from '../model/document.svelte';
import type { OpenBatch, OpenedFile } from '../platform/types';
import { closeOtherTabs, closeSavedTabs, closeTab, closeTabs, closeTabsToTheRight, confirmClose, confirmDiscardMany, confirmWindowClose } from './close-flows';
import { checkExternalChanges, keepMine, reloadDocument } from './external-changes';
import { createDrafts } from './drafts';
import { exportDocument } from './export-flow';
import { createFileWatch } from './file-watch';
import { copyFilePath, showInFolder } from './file-location';
import { createFlowContext } from './flow-context';
import type { LifecycleContext } from './lifecycle-ui';
import * as open from './open-flows';
import { reopenClosedTab } from './reopen';
import { saveAll, saveDocument, saveDocumentAs } from './save-flows';
import { createSession } from './session';
import { changeTextSize, printDocument, setMode } from './view-flows';

/** Every flow that connects documents to files, bound to one context. */
export function createLifecycle(context: LifecycleContext) {
  const flow = createFlowContext(context);
  const drafts = createDrafts(flow);
  const watch = createFileWatch(flow);
  const session = createSession(flow, context.sessionStorage ?? null);
  // Once the window may close, its tabs are kept for the next start and the drafts go.
  const windowClosing = async () => {
    session.writeSession();
    await drafts.clearForClose();
  };
  return {
    scheduleDrafts: drafts.scheduleDrafts,
    writeDrafts: drafts.writeDrafts,
    offerRecovery: drafts.offerRecovery,
    scheduleSession: session.scheduleSession,
    writeSession: session.writeSession,
    reopenSession: session.reopenSession,
    openDocument: (opened: OpenedFile, activate?: boolean, after?: Document | null) => open.openDocument(flow, opened, activate, after),
    openBatch: (batch: OpenBatch) => open.openBatch(flow, batch),
    openFromDialog: () => open.openFromDialog(flow),
    openPending: (pending: Promise<OpenBatch>) => open.openPending(flow, pending),
    openDropped: (files: ArrayLike<File>) => open.openDropped(flow, files),
    openRecentFile: (id: string) => open.openRecentFile(flow, id),
    removeRecentFile: (id: string) => open.removeRecentFile(flow, id),
    openLinkedFile: (target: string, background = false) => open.openLinkedFile(flow, target, background),
    openExternalLink: (url: string) => open.openExternalLink(flow, url),
    newDocument: () => open.newDocument(flow),
    openSample: () => open.openSample(flow),
    saveDocument: (doc?: Document | null, quiet = false) => saveDocument(flow, doc, quiet),
    saveDocumentAs: (doc?: Document | null, quiet = false) => saveDocumentAs(flow, doc, quiet),
    saveAll: (documents?: readonly Document[]) => saveAll(flow, documents),
    reloadDocument: (doc?: Document | null) => reloadDocument(flow, doc),
    keepMine: (doc?: Document | null) => keepMine(flow, doc),
    checkExternalChanges: () => checkExternalChanges(flow),
    syncWatches: watch.syncWatches,
    stopWatching: watch.stopWatching,
    fileChanged: watch.fileChanged,
    confirmClose: (doc?: Document | null) => confirmClose(flow, doc),
    confirmDiscardMany: (documents: readonly Document[], reason: string) => confirmDiscardMany(flow, documents, reason),
    closeTab: (doc?: Document | null) => closeTab(flow, doc),
    closeTabs: (documents: readonly Document[]) => closeTabs(flow, documents),
    closeOtherTabs: (keep: Document) => closeOtherTabs(flow, keep),
    closeTabsToTheRight: (from: Document) => closeTabsToTheRight(flow, from),
    closeSavedTabs: () => closeSavedTabs(flow),
    reopenClosedTab: () => reopenClosedTab(flow),
    copyFilePath: (doc: Document) => copyFilePath(flow, doc),
    showInFolder: (doc: Document) => showInFolder(flow, doc),
    /** Whether this platform can show a file in the system file manager. */
    canShowInFolder: context.platform.canRevealInFolder,
    /** The closed-tab history, for its observable `count`. */
    closedTabs: flow.closedTabs as Pick<typeof flow.closedTabs, 'count'>,
    confirmWindowClose: () => confirmWindowClose(flow, windowClosing),
    setMode: (mode: ViewMode) => setMode(flow, mode),
    printDocument: () => printDocument(flow),
    exportDocument: () => exportDocument(flow),
    changeTextSize: (step: 1 | -1) => changeTextSize(flow, step),
  };
}

export type Lifecycle = ReturnType<typeof createLifecycle>;
