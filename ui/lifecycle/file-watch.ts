import type { FileChange, FileRef } from '../platform/types';
import { takeExternalChange } from './external-changes';
import { takeAppended } from './file-append';
import type { FlowContext } from './flow-context';

/**
 * Keeps one host watch on each open document's file while automatic reloading is on, and
 * takes in what the watches report: a clean document is reloaded in place, a dirty one gets
 * its banner at once, a deleted file marks its document until a file appears there again.
 * A file that only grew gives its clean document just the text it gained.
 */
export function createFileWatch(flow: FlowContext) {
  const watched = new Map<string, FileRef>();
  const inLine = new Map<string, Promise<void>>();

  function unwatch(path: string, ref: FileRef): void {
    watched.delete(path);
    flow.platform.unwatch(ref);
  }

  /** Brings the watches in line with the open documents and the setting. */
  function syncWatches(): void {
    const wanted = new Map<string, FileRef>();
    if (flow.settings.value.autoReload) {
      for (const doc of flow.tabs.documents) {
        const ref = doc.ref;
        if (ref?.native && ref.writable) wanted.set(ref.native, ref);
      }
    }
    for (const [path, ref] of watched) if (!wanted.has(path)) unwatch(path, ref);
    for (const [path, ref] of wanted) {
      if (watched.has(path)) continue;
      watched.set(path, ref);
      void flow.platform.watch(ref);
    }
  }

  function stopWatching(): void {
    for (const [path, ref] of watched) unwatch(path, ref);
  }

  async function take(change: FileChange): Promise<void> {
    const doc = flow.tabs.documents.find((open) => open.ref?.native === change.path);
    if (!doc) return;
    if (change.change === 'deleted') {
      doc.fileMissing = true;
      return;
    }
    doc.fileMissing = false;
    if (await takeAppended(flow, doc)) return;
    await takeExternalChange(flow, doc);
  }

  /** Reports about one file are taken in order, so a read never overtakes the one before it. */
  function fileChanged(change: FileChange): Promise<void> {
    if (!watched.has(change.path)) return Promise.resolve();
    const next = (inLine.get(change.path) ?? Promise.resolve())
      .then(() => take(change))
      .catch(() => {
        // An unreadable version is skipped; the next report or the focus check tries again.
      })
      .finally(() => {
        if (inLine.get(change.path) === next) inLine.delete(change.path);
      });
    inLine.set(change.path, next);
    return next;
  }

  return { syncWatches, stopWatching, fileChanged };
}
