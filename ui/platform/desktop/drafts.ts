import { draftsPayload, parseDrafts } from '../drafts';
import type { HostInvoke } from '../host-commands';
import type { PlatformAdapter } from '../types';
import type { FileAccess } from './files';

type DraftsPart = Pick<PlatformAdapter, 'saveDrafts' | 'loadDrafts' | 'draftFileOf' | 'openDraftFile'>;

/**
 * The host's store of unsaved copies, and reopening the files they belong to; `pause`
 * lets the page paint between slices of a long text made ready for the store.
 */
export function createDraftsPart(invoke: HostInvoke, files: FileAccess, pause: () => Promise<void>): DraftsPart {
  return {
    async saveDrafts(drafts) {
      if (drafts.length === 0) await invoke('drafts_clear');
      else await invoke('drafts_write', await draftsPayload(drafts, pause));
    },

    async loadDrafts() {
      try {
        return parseDrafts(await invoke('drafts_read'));
      } catch {
        return [];
      }
    },

    draftFileOf(ref) {
      return ref?.native ?? undefined;
    },

    async openDraftFile(path) {
      if (typeof path !== 'string' || path === '') return null;
      try {
        return await files.openPath(path);
      } catch {
        return null;
      }
    },
  };
}
