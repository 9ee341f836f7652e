import { hostErrorKind, UserFacingError } from '../errors';
import { lastComponent } from '../paths';
import { RecentList, type RecentStorage } from '../recent-list';
import type { PlatformAdapter } from '../types';
import type { FileAccess } from './files';

type RecentPart = Pick<PlatformAdapter, 'listRecent' | 'openRecent' | 'addRecent' | 'removeRecent'>;

/** The recent files, kept by the page; a file found gone is dropped from the list. */
export function createRecentPart(files: FileAccess, storage: RecentStorage, now: () => number): RecentPart {
  const recent = new RecentList(storage, now);
  return {
    async listRecent() {
      return recent.list();
    },

    async openRecent(id) {
      const entry = recent.find(id);
      if (!entry) throw new UserFacingError('That file is no longer in your recent list.');
      try {
        return await files.openPath(entry.path);
      } catch (error) {
        if (hostErrorKind(error) !== 'NotFound') throw error;
        recent.remove(id);
        throw new UserFacingError(`“${entry.name}” was moved or deleted, so it was removed from your recent files.`, 'NotFound', {
          cause: error,
        });
      }
    },

    async addRecent(ref) {
      if (ref.native) recent.add(ref.id, lastComponent(ref.native), ref.native);
    },

    async removeRecent(id) {
      recent.remove(id);
    },
  };
}
