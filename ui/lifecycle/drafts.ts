import { Document } from '../model/document.svelte';
import { MAX_DRAFT_TEXT } from '../platform/drafts';
import { errorText } from '../platform/errors';
import type { DraftRecord } from '../platform/types';
import type { FlowContext } from './flow-context';
import { openDocument } from './open-flows';
import { reportError } from './report-error';

export const DRAFT_DELAY_MS = 2000;

/** The system's reason in a failed write: "Read-only file system" from "Kind|path: Read-only file system (os error 30)". */
function reasonOf(error: unknown): string {
  const text = errorText(error);
  const message = text.slice(text.indexOf('|') + 1);
  return message
    .slice(message.lastIndexOf(': ') + 1)
    .replace(/\(os error \d+\)$/, '')
    .trim();
}

/**
 * Copies of the dirty documents in the host's draft store, so that edits survive a crash:
 * written a moment after each change and when the window loses focus, cleared when the
 * window closes normally, and offered back at the next start. Nothing is written before
 * the offer is settled, so the previous run's drafts stay until the user has answered.
 */
export function createDrafts(flow: FlowContext, now: () => number = Date.now) {
  let draftsReady = false;
  let storeEmpty = false;
  // Set once the window may close: blur and hidden-page events during teardown must not
  // bring back copies of documents the user chose not to keep.
  let closing = false;
  let timer: ReturnType<typeof setTimeout> | null = null;
  // Restarting the timer on every change alone would put the write off for as long as the
  // user keeps typing, and a crash would then lose all of it: the wait never runs past
  // 2000 ms from the first change not yet written.
  let deadline: number | null = null;
  // Writes go out one after another, so the set stored last is the newest one sent.
  let queue: Promise<void> = Promise.resolve();
  // A store that can't be written fails every 2000 ms while the user types: one warning
  // until a write succeeds again.
  let warned = false;

  const cancelTimer = () => {
    if (timer !== null) clearTimeout(timer);
    timer = null;
  };
  const writeStarted = () => {
    cancelTimer();
    deadline = null;
  };

  const store = (records: DraftRecord[], failure: string) => {
    queue = queue.then(() =>
      flow.platform.saveDrafts(records).then(
        () => {
          warned = false;
        },
        (error) => {
          console.error(failure, error);
          if (warned) return;
          warned = true;
          flow.ui.toast(`Unsaved changes can’t be kept for recovery (${reasonOf(error)}). Save your work to keep it.`, 'error');
        },
      ),
    );
    return queue;
  };

  const records = (): DraftRecord[] =>
    flow.tabs.documents
      .filter((doc) => doc.dirty && doc.text.length <= MAX_DRAFT_TEXT)
      .map((doc) => {
        const file = flow.platform.draftFileOf(doc.ref);
        return {
          name: doc.name,
          text: doc.text,
          eol: doc.eol,
          bom: doc.bom,
          ...(file !== undefined ? { file } : {}),
          baseModified: doc.lastModified,
          savedAt: now(),
        };
      });

  async function writeDrafts(): Promise<void> {
    writeStarted();
    if (!draftsReady || closing) return;
    flow.ui.flushEditor();
    const set = records();
    if (set.length === 0 && storeEmpty) return;
    storeEmpty = set.length === 0;
    await store(set, 'Couldn’t store recovery copies');
  }

  function scheduleDrafts(): void {
    if (!draftsReady || closing) return;
    cancelTimer();
    const at = now();
    deadline ??= at + DRAFT_DELAY_MS;
    timer = setTimeout(() => void writeDrafts(), Math.max(0, deadline - at));
  }

  async function clearDrafts(): Promise<void> {
    writeStarted();
    storeEmpty = true;
    await store([], 'Couldn’t delete recovery copies');
  }

  /** Clears the store for a window that is allowed to close; nothing is written after it. */
  async function clearForClose(): Promise<void> {
    closing = true;
    await clearDrafts();
  }

  async function restore(draft: DraftRecord, activate: boolean): Promise<Document> {
    const opened = draft.file ? await flow.platform.openDraftFile(draft.file) : null;
    let doc: Document;
    if (opened) {
      doc = await openDocument(flow, opened, activate);
    } else {
      doc = Document.fromText(draft.name, '');
      doc.setLineFormat(draft.eol, draft.bom);
      doc.mode = flow.ui.mode;
      flow.tabs.add(doc, { activate });
    }
    if (!doc.dirty && doc.text !== draft.text) doc.replaceText(draft.text);
    if (opened && draft.baseModified !== null && doc.lastModified !== null && draft.baseModified !== doc.lastModified) {
      doc.externalChangePending = true;
    }
    return doc;
  }

  async function offerRecovery(): Promise<void> {
    const drafts = await flow.platform.loadDrafts().catch(() => []);
    if (drafts.length === 0) {
      storeEmpty = true;
      draftsReady = true;
      // Typing that arrived while the offer was pending scheduled nothing.
      scheduleDrafts();
      return;
    }
    const answer = await flow.ui.ask({
      title: 'Recover unsaved changes?',
      body: 'Nivra didn’t close normally last time. Unsaved changes to these documents were kept:',
      items: drafts.map((draft) => draft.name),
      buttons: [
        { value: 'recover', label: 'Recover', variant: 'primary' },
        { value: 'discard', label: 'Discard', variant: 'danger' },
      ],
      cancelValue: 'recover',
    });
    if (answer === 'discard') {
      await clearDrafts();
      draftsReady = true;
      scheduleDrafts();
      return;
    }
    let restored = 0;
    for (const draft of drafts) {
      try {
        await restore(draft, restored === 0);
        if (restored === 0) flow.ui.documentActivated();
        restored += 1;
      } catch (error) {
        reportError(flow.ui, error, `Couldn’t recover “${draft.name}”.`);
      }
    }
    flow.ui.updateWindowTitle();
    draftsReady = true;
    storeEmpty = false;
    scheduleDrafts();
    if (restored === 1) {
      flow.ui.toast('Recovered unsaved changes in 1 document. Save it to keep them.', 'info', 7000);
    } else if (restored > 1) {
      flow.ui.toast(`Recovered unsaved changes in ${restored} documents. Save them to keep them.`, 'info', 7000);
    }
  }

  return { scheduleDrafts, writeDrafts, clearDrafts, clearForClose, offerRecovery };
}

export type Drafts = ReturnType<typeof createDrafts>;
