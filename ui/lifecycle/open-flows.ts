import { Document, type ViewMode } from '../model/document.svelte';
import { isUserFacing } from '../platform/errors';
import { launchTiming } from '../platform/launch-timing';
import type { OpenBatch, OpenedFile } from '../platform/types';
import type { FlowContext } from './flow-context';
import { quotedNames } from './names';
import { reportError } from './report-error';
import { safeExternalUrl } from './safe-external-url';

export const SAMPLE_NAME = 'Welcome to Nivra.md';

async function findOpen(flow: FlowContext, opened: OpenedFile): Promise<Document | undefined> {
  const byId = flow.tabs.findByRefId(opened.ref.id);
  if (byId) return byId;
  for (const doc of flow.tabs.documents) {
    if (doc.ref && (await flow.platform.sameFile(doc.ref, opened.ref))) return doc;
  }
  return undefined;
}

function activated(flow: FlowContext, doc: Document): void {
  doc.mode = flow.ui.mode;
  flow.ui.documentActivated();
}

/** Where a document is shown: its mode and the source line at the top of its pane. */
export interface ShownAt {
  mode: ViewMode;
  topLine: number;
}

/**
 * Opens a file as a tab, or finds the tab already showing it (keeping its edits). A clean
 * tab takes `shownAt` in the same step, before the panes first show it.
 */
export function openDocument(flow: FlowContext, opened: OpenedFile, activate = true, after: Document | null = null, shownAt: ShownAt | null = null): Promise<Document> {
  // Looking for the file waits on the host: a second open of it in the meantime must wait
  // its turn, or both would miss the other and add the file twice.
  const open = () => openOne(flow, opened, activate, after, shownAt);
  const result = flow.opening.then(open, open);
  // The line waits for the open to end, not for its document, which it would keep after its tab closed.
  flow.opening = result.then(
    () => undefined,
    () => undefined,
  );
  return result;
}

function applyShownAt(doc: Document, shownAt: ShownAt | null): void {
  if (!shownAt || doc.dirty) return;
  doc.mode = shownAt.mode;
  doc.topLine = shownAt.topLine;
}

async function openOne(flow: FlowContext, opened: OpenedFile, activate: boolean, after: Document | null, shownAt: ShownAt | null): Promise<Document> {
  const existing = await findOpen(flow, opened);
  if (existing) {
    applyShownAt(existing, shownAt);
    if (activate) {
      flow.tabs.activate(existing.id);
      flow.ui.updateWindowTitle();
    }
    return existing;
  }
  const doc = await Document.fromOpened(opened);
  doc.mode = flow.ui.mode;
  flow.tabs.add(doc, { activate, after });
  if (activate) activated(flow, doc);
  applyShownAt(doc, shownAt);
  flow.ui.updateWindowTitle();
  launchTiming.mark('tab-opened');
  void flow.platform.addRecent(opened.ref).then(
    () => flow.ui.refreshRecent(),
    () => flow.ui.refreshRecent(),
  );
  return doc;
}

/** Opens the batch in order, the first file shown, and sums up what was left out in one toast. */
export async function openBatch(flow: FlowContext, batch: OpenBatch): Promise<void> {
  let previous: Document | null = null;
  for (const [index, file] of batch.files.entries()) {
    previous = await openDocument(flow, file, index === 0, index === 0 ? null : previous);
  }
  const parts: string[] = [];
  if (batch.skipped.length > 0) {
    parts.push(`Skipped ${quotedNames(batch.skipped)}: Nivra opens Markdown (.md, .txt), JSON, XML and log files.`);
  }
  for (const { name, error } of batch.failed) {
    parts.push(isUserFacing(error) ? error.message : `Couldn’t open “${name}”. ${error.message}`);
  }
  if (parts.length > 0) flow.ui.toast(parts.join(' '), batch.files.length > 0 ? 'info' : 'error', 7000);
}

export async function openFromDialog(flow: FlowContext): Promise<void> {
  try {
    await openBatch(flow, await flow.platform.open(flow.tabs.active?.ref ?? null));
  } catch (error) {
    reportError(flow.ui, error, 'Couldn’t open the file.');
  }
}

/** A batch handed over at launch, by a second launch or by a drop on the window. */
export async function openPending(flow: FlowContext, pending: Promise<OpenBatch>): Promise<void> {
  try {
    await openBatch(flow, await pending);
  } catch (error) {
    reportError(flow.ui, error, 'Couldn’t open the file.');
  }
}

export function openDropped(flow: FlowContext, files: ArrayLike<File>): Promise<void> {
  return openPending(flow, flow.platform.openFromDrop(files));
}

export async function openRecentFile(flow: FlowContext, id: string): Promise<void> {
  try {
    await openDocument(flow, await flow.platform.openRecent(id));
  } catch (error) {
    reportError(flow.ui, error, 'Couldn’t open the file.');
  } finally {
    flow.ui.refreshRecent();
  }
}

export async function removeRecentFile(flow: FlowContext, id: string): Promise<void> {
  try {
    await flow.platform.removeRecent(id);
  } catch (error) {
    reportError(flow.ui, error, 'Couldn’t remove the file from the recent list.');
  } finally {
    flow.ui.refreshRecent();
  }
}

/** A relative link in the active document to another document the reader found supported. */
export async function openLinkedFile(flow: FlowContext, target: string, background: boolean): Promise<void> {
  const doc = flow.tabs.active;
  if (!doc?.ref) return;
  try {
    const opened = await flow.platform.openLinked(doc.ref, target);
    if (opened) await openDocument(flow, opened, !background);
  } catch (error) {
    reportError(flow.ui, error, 'Couldn’t open the linked file.');
  }
}

export async function openExternalLink(flow: FlowContext, url: string): Promise<void> {
  const safe = safeExternalUrl(url);
  if (!safe) {
    flow.ui.toast('Nivra only opens web, email and phone links.', 'info');
    return;
  }
  try {
    await flow.platform.openExternal(safe);
  } catch (error) {
    reportError(flow.ui, error, 'Couldn’t open the link.');
  }
}

export async function newDocument(flow: FlowContext): Promise<void> {
  const doc = Document.fromText('Untitled.md', '');
  doc.mode = flow.ui.mode === 'read' ? 'edit' : flow.ui.mode;
  flow.tabs.add(doc);
  flow.ui.documentActivated();
  if (flow.ui.mode !== doc.mode) flow.ui.setMode(doc.mode);
  flow.ui.updateWindowTitle();
  await flow.ui.afterUpdate();
  flow.ui.focusEditor();
}

export async function openSample(flow: FlowContext): Promise<void> {
  const existing = flow.tabs.documents.find((doc) => !doc.ref && doc.name === SAMPLE_NAME && !doc.dirty);
  if (existing) {
    flow.tabs.activate(existing.id);
    flow.ui.updateWindowTitle();
    return;
  }
  try {
    const { default: text } = await import('./sample/welcome.md?raw');
    const doc = Document.fromText(SAMPLE_NAME, text);
    doc.mode = flow.ui.mode;
    flow.tabs.add(doc);
    flow.ui.documentActivated();
    flow.ui.updateWindowTitle();
  } catch (error) {
    reportError(flow.ui, error, 'Couldn’t load the sample document.');
  }
}
