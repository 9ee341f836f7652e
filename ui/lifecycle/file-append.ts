import type { Document } from '../model/document.svelte';
import type { FileChange } from '../platform/types';
import { decodeAppended } from '../text/append-decode';
import type { FlowContext } from './flow-context';
import { isOpen } from './flow-context';

/** The byte before the new ones is read too: a CR there may be the first half of a break. */
const LOOK_BACK = 1;

/**
 * Takes in a file that only grew by reading just the bytes it gained. Answers false when that
 * can't be done and the file must be read whole: the document has edits or is being saved,
 * the bytes its text holds are not known to be the ones the file kept, or the new bytes don't
 * continue its encoding.
 */
export async function takeAppended(flow: FlowContext, doc: Document, change: FileChange): Promise<boolean> {
  const ref = doc.ref;
  const held = doc.fileBytes;
  const { appendedFrom, size } = change;
  const usable = () =>
    doc.ref === ref && doc.fileBytes === held && isOpen(flow, doc) && !doc.dirty && !doc.externalChangePending && !flow.saving.has(doc.id);
  if (!ref || held === null || appendedFrom === null || size === null) return false;
  // The file only grew since the last report, and reports are taken in order: the bytes the
  // text holds are still the file's, whether they end before `appendedFrom` (the start of a
  // character held back) or after it (read since the report before).
  if (held > size || !usable()) return false;
  // Taken before the read, so a write after it leaves the file newer than the text and is read again.
  const lastModified = await flow.platform.lastModified(ref);
  const from = Math.max(0, held - LOOK_BACK);
  const bytes = await flow.platform.readFrom(ref, from);
  flow.ui.flushEditor();
  if (!usable()) return false;
  // Bytes past the reported size belong to the next report, which starts where this one ends.
  if (bytes.length < size - from) return false;
  const afterCr = held > from && bytes[0] === 0x0d;
  const appended = decodeAppended(bytes.subarray(held - from, size - from), doc.encoding, doc.eol, afterCr);
  if (!appended) return false;
  const whole = held + appended.used === size;
  // Text that still lacks a character's last bytes is not the file as of its time.
  doc.appendFromFile(appended, held + appended.used, whole ? lastModified : doc.lastModified);
  return true;
}
