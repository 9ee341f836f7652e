import type { Document } from '../model/document.svelte';
import { sameVersion } from '../platform/types';
import type { FlowContext } from './flow-context';
import { isOpen } from './flow-context';

/**
 * Takes in a file that only grew by reading just the bytes it gained. Whether it only grew is
 * decided by the host against every byte the text holds (their CRC-32), not by the report
 * that led here, which may be older than the file. Answers false when that can't be done and
 * the file must be read whole: the document has edits or is being saved, its bytes are not
 * known, the file no longer begins with them, or the new bytes don't continue its encoding.
 */
export async function takeAppended(flow: FlowContext, doc: Document): Promise<boolean> {
  const ref = doc.ref;
  const held = doc.fileBytes;
  const crc = doc.fileCrc;
  const usable = () => doc.ref === ref && doc.fileBytes === held && isOpen(flow, doc) && !doc.dirty && !doc.externalChangePending && !flow.saving.has(doc.id);
  // Nothing held, nothing to add to: a whole read costs the same and settles the encoding.
  if (!ref || !held || !usable()) return false;
  // Looked at before the read: a write after it leaves the file unlike the text, and it is read again.
  const version = await flow.platform.fileVersion(ref);
  if (!usable() || version === null || version.size < held) return false;
  if (sameVersion(version, doc.version)) return true;
  const gained = await flow.platform.readFrom(ref, held, crc);
  flow.ui.flushEditor();
  if (gained === null || !usable()) return false;
  // Bytes past the looked-at size came later; they are taken with the report they caused.
  if (gained.length < version.size - held) return false;
  return doc.appendFromFile(gained.subarray(0, version.size - held), version);
}
