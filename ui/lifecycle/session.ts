import type { Document } from '../model/document.svelte';
import { lastComponent } from '../platform/paths';
import type { FlowContext } from './flow-context';
import { quotedNames } from './names';
import { openDocument } from './open-flows';
import { parseSession, SESSION_KEY, sessionOf, type SessionRecord, type SessionStorage } from './session-record';

/** Tab changes are stored this long after the last one. */
export const SESSION_DELAY_MS = 1000;

export function pageSessionStorage(): SessionStorage {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}

/** The reopened tab to show: the one that was active, else the next one after it, else the last before it. */
function shownOf(reopened: readonly (Document | null)[], active: number | null): Document | null {
  const at = active ?? 0;
  return (
    reopened.slice(at).find((doc) => doc !== null) ??
    reopened
      .slice(0, at)
      .reverse()
      .find((doc) => doc !== null) ??
    null
  );
}

function skippedNotice(names: readonly string[]): string {
  return names.length === 1
    ? `${quotedNames(names)} from last time wasn’t reopened: it was moved or deleted, or can’t be opened now.`
    : `${quotedNames(names)} from last time weren’t reopened: they were moved or deleted, or can’t be opened now.`;
}

/**
 * The file tabs left open, kept in local storage so that a start without files brings them
 * back in their order, modes and reading positions. Untitled and unsaved text is not kept
 * here: the draft store brings it back, into these same tabs when they have a file.
 */
export function createSession(flow: FlowContext, storage: SessionStorage) {
  // Nothing is stored before the last run's session was read or found unwanted: the empty
  // tab strip of a start must not replace the tabs it is about to bring back.
  let ready = false;
  // What storage holds as far as this run knows (null: nothing), so an unchanged session is
  // not written again at every loss of focus.
  let stored: string | null | undefined;
  let timer: ReturnType<typeof setTimeout> | null = null;

  const cancelTimer = () => {
    if (timer !== null) clearTimeout(timer);
    timer = null;
  };

  function current(): string | null {
    if (!flow.settings.value.reopenDocuments) return null;
    const pathOf = (doc: Document) => (doc.ref ? flow.platform.filePath(doc.ref) : null);
    return JSON.stringify(sessionOf(flow.tabs.documents, flow.tabs.active, pathOf));
  }

  /** Stores the tabs as they are now; with the setting off, forgets the stored ones. */
  function writeSession(): void {
    cancelTimer();
    if (!ready) return;
    const next = current();
    if (next === stored) return;
    try {
      if (next === null) storage?.removeItem(SESSION_KEY);
      else storage?.setItem(SESSION_KEY, next);
      stored = next;
    } catch {
      // A refused write only costs the next start its tabs.
    }
  }

  function scheduleSession(): void {
    if (!ready) return;
    cancelTimer();
    timer = setTimeout(writeSession, SESSION_DELAY_MS);
  }

  function readStored(): SessionRecord {
    try {
      return parseSession(storage?.getItem(SESSION_KEY) ?? null);
    } catch {
      return parseSession(null);
    }
  }

  async function reopen(session: SessionRecord): Promise<void> {
    // All files are read at once; a slow one holds up only the tabs after it.
    const reads = session.tabs.map((tab) => flow.platform.openDraftFile(tab.path));
    const reopened: (Document | null)[] = [];
    const skipped: string[] = [];
    let previous: Document | null = null;
    for (const [index, tab] of session.tabs.entries()) {
      const opened = await reads[index];
      let doc: Document | null = null;
      try {
        if (opened) doc = await openDocument(flow, opened, false, previous, { mode: tab.mode, topLine: tab.topLine });
      } catch (error) {
        console.error(`Couldn’t reopen ${tab.path}`, error);
      }
      if (doc) previous = doc;
      else skipped.push(lastComponent(tab.path));
      reopened.push(doc);
    }
    const shown = shownOf(reopened, session.active);
    if (shown) {
      flow.tabs.activate(shown.id);
      flow.ui.documentActivated();
      flow.ui.updateWindowTitle();
    }
    if (skipped.length > 0) flow.ui.toast(skippedNotice(skipped), 'info', 7000);
  }

  /**
   * Brings back the last run's tabs, once `launchPathCount` says the program was started
   * without files and the setting asks for it. Writing is allowed from then on, whatever happened.
   */
  async function reopenSession(launchPathCount: Promise<number | null>): Promise<void> {
    try {
      if ((await launchPathCount) !== 0 || !flow.settings.value.reopenDocuments) return;
      await reopen(readStored());
    } finally {
      ready = true;
      scheduleSession();
    }
  }

  return { writeSession, scheduleSession, reopenSession };
}
