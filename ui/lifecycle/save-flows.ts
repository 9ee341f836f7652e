import type { Document } from '../model/document.svelte';
import { nameWithExtension } from '../platform/file-types';
import { sameVersion } from '../platform/types';
import { fileNameOfTitle, titleOf } from './document-names';
import { encodeText } from '../text/encode';
import { encodingLabel, lineEndingLabel } from '../text/labels';
import type { FlowContext } from './flow-context';
import { quotedNames } from './names';
import { readOnlyNotice } from './read-only';
import { reportError } from './report-error';
import { xmlBytes, type SaveBytes } from './xml-bytes';

/** The document's bytes as they will be written, or null when the user declined the XML question. */
export async function encodeForSave(flow: FlowContext, doc: Document): Promise<SaveBytes | null> {
  if (doc.kind === 'xml') return xmlBytes(doc, flow.ui.ask);
  return { bytes: encodeText(doc.text, doc.eol, doc.bom), encoding: 'utf-8', text: doc.text };
}

/** A log is never written, under its own name or another: saving it only says so. */
function refusedAsReadOnly(flow: FlowContext, doc: Document): boolean {
  if (!doc.readOnly) return false;
  flow.ui.toast(readOnlyNotice(doc), 'info');
  return true;
}

/** Dialog A: a file in another encoding is saved as UTF-8 only when the user agrees. */
async function agreesToUtf8(flow: FlowContext, doc: Document): Promise<boolean> {
  const answer = await flow.ui.ask({
    title: 'Save as UTF-8?',
    body: `“${doc.name}” is stored as ${encodingLabel(doc)}. Nivra saves files as UTF-8, which almost every editor reads correctly.`,
    buttons: [
      { value: 'convert', label: 'Save as UTF-8', variant: 'primary' },
      { value: 'cancel', label: 'Cancel', variant: 'plain' },
    ],
    cancelValue: 'cancel',
  });
  return answer === 'convert';
}

/** Dialog B: another program changed the file after it was opened. */
async function agreesToReplace(flow: FlowContext, doc: Document): Promise<boolean> {
  const answer = await flow.ui.ask({
    title: `“${doc.name}” changed on disk`,
    body: 'Another program changed this file after you opened it. Saving replaces that version with yours.',
    buttons: [
      { value: 'replace', label: 'Replace file', variant: 'danger' },
      { value: 'cancel', label: 'Cancel', variant: 'plain' },
    ],
    cancelValue: 'cancel',
  });
  return answer === 'replace';
}

/**
 * Writes the document over its file. The document is marked saved with the text that was
 * written, so typing during the save leaves it dirty; any failure leaves it untouched.
 */
export async function saveDocument(flow: FlowContext, target?: Document | null, quiet = false): Promise<boolean> {
  const doc = target ?? flow.tabs.active;
  if (!doc || flow.saving.has(doc.id)) return false;
  if (refusedAsReadOnly(flow, doc)) return false;
  flow.ui.flushEditor();
  if (!doc.ref || !doc.ref.writable || !flow.platform.canSaveInPlace) return saveDocumentAs(flow, doc, quiet);
  if (!doc.dirty && !doc.encodingChanged) {
    if (!quiet) flow.ui.toast('No changes to save.', 'info', 2000);
    return true;
  }
  if (doc.kind !== 'xml' && doc.encodingChanged && !(await agreesToUtf8(flow, doc))) return false;

  flow.saving.add(doc.id);
  try {
    const ref = doc.ref;
    // Another version, older or newer, is another program's: a backup put back is asked about too.
    const onDisk = await flow.platform.fileVersion(ref);
    if (onDisk !== null && doc.version !== null && !sameVersion(onDisk, doc.version) && !(await agreesToReplace(flow, doc))) {
      return false;
    }
    flow.ui.flushEditor();
    const mixed = doc.mixedEol;
    const record = await encodeForSave(flow, doc);
    if (!record) return false;
    const saved = await flow.platform.save(ref, record.bytes);
    record.afterSave?.();
    doc.markSaved(record.text, saved.ref, saved.version, record.encoding);
    flow.ui.updateWindowTitle();
    if (mixed) {
      flow.ui.toast(`Saved “${doc.name}”. Line endings were unified to ${lineEndingLabel(doc.eol)}.`, 'success', 2200);
    } else if (!quiet) {
      flow.ui.toast(`Saved “${doc.name}”.`, 'success', 2200);
    }
    return true;
  } catch (error) {
    reportError(flow.ui, error, 'Couldn’t save the file.');
    return false;
  } finally {
    flow.saving.delete(doc.id);
  }
}

export async function saveDocumentAs(flow: FlowContext, target?: Document | null, quiet = false): Promise<boolean> {
  const doc = target ?? flow.tabs.active;
  if (!doc || flow.saving.has(doc.id)) return false;
  if (refusedAsReadOnly(flow, doc)) return false;
  flow.ui.flushEditor();
  if (doc.kind !== 'xml' && doc.encodingChanged && !(await agreesToUtf8(flow, doc))) return false;

  flow.saving.add(doc.id);
  try {
    const record = await encodeForSave(flow, doc);
    if (!record) return false;
    const oldRef = doc.ref;
    // A note never saved is offered under what it calls itself, once it calls itself anything.
    const named = doc.ref ? '' : fileNameOfTitle(await titleOf(flow, doc));
    const suggested = nameWithExtension(named || doc.name, doc.kind);
    const saved = await flow.platform.saveAs(suggested, record.bytes, oldRef);
    if (!saved) return false;
    record.afterSave?.();
    doc.markSaved(record.text, saved.ref, saved.version, record.encoding);
    const stillUsed = oldRef && flow.tabs.documents.some((other) => other.ref?.id === oldRef.id);
    if (oldRef && oldRef.id !== saved.ref.id && !stillUsed) flow.platform.releaseAssets(oldRef);
    flow.ui.updateWindowTitle();
    if (!quiet) flow.ui.toast(`Saved “${doc.name}”.`, 'success', 2200);
    void flow.platform.addRecent(saved.ref).then(
      () => flow.ui.refreshRecent(),
      () => flow.ui.refreshRecent(),
    );
    return true;
  } catch (error) {
    reportError(flow.ui, error, 'Couldn’t save the file.');
    return false;
  } finally {
    flow.saving.delete(doc.id);
  }
}

/** Saves each dirty document in turn, asking where needed, and sums up the outcome. */
export async function saveAll(flow: FlowContext, documents?: readonly Document[]): Promise<boolean> {
  flow.ui.flushEditor();
  // A log read in another encoding is never converted: there is nothing of it to save.
  const targets = (documents ?? flow.tabs.documents).filter((doc) => !doc.readOnly && (doc.dirty || doc.encodingChanged));
  if (targets.length === 0) {
    flow.ui.toast('Everything is saved.', 'info', 2000);
    return true;
  }
  const failed: Document[] = [];
  for (const doc of targets) {
    flow.tabs.activate(doc.id);
    const saved = await saveDocument(flow, doc, true);
    if (!saved || doc.dirty) failed.push(doc);
  }
  flow.ui.updateWindowTitle();
  if (failed.length > 0) {
    const savedCount = targets.length - failed.length;
    flow.ui.toast(`Saved ${savedCount} of ${targets.length}. Not saved: ${quotedNames(failed.map((doc) => doc.name))}.`, 'error', 7000);
    return false;
  }
  flow.ui.toast(targets.length === 1 ? `Saved “${targets[0].name}”.` : `Saved ${targets.length} documents.`, 'success', 2500);
  return true;
}
