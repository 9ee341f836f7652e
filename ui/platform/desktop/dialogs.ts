import { hostErrorKind, UserFacingError } from '../errors';
import { FILE_TYPES, kindOf, SUPPORTED_EXTENSIONS, trailingExtension } from '../file-types';
import type { HostInvoke } from '../host-commands';
import { lastComponent } from '../paths';
import { EMPTY_BATCH, versionOf, type PlatformAdapter } from '../types';
import { readSeveral, type FileAccess } from './files';

type DialogsPart = Pick<PlatformAdapter, 'open' | 'saveAs' | 'exportFile'>;

/** The host's Open and Save dialogs, and reading or writing what the user chose in them. */
export function createDialogsPart(invoke: HostInvoke, files: FileAccess): DialogsPart {
  return {
    async open(near) {
      const paths = await invoke('pick_files', {
        title: 'Open files',
        // Without a document's folder the host starts where the last dialog left off.
        near: near?.native ?? null,
        filters: [
          { name: 'All supported files', extensions: SUPPORTED_EXTENSIONS },
          ...FILE_TYPES.map((type) => ({ name: `${type.label} files`, extensions: type.extensions })),
          { name: 'All files', extensions: ['*'] },
        ],
      });
      if (paths.length === 0) return EMPTY_BATCH;
      // Every chosen file is read whatever its extension: the user picked it deliberately.
      return readSeveral(
        paths.map((path) => ({ name: lastComponent(path), read: () => files.openPath(path) })),
        [],
      );
    },

    async saveAs(name, bytes, near) {
      const type = FILE_TYPES.find((row) => row.kind === kindOf(name))!;
      const chosen = await invoke('pick_save', {
        title: 'Save as',
        suggested: name,
        near: near?.native ?? null,
        filters: [{ name: `${type.label} files`, extensions: type.extensions }],
        purpose: 'save',
      });
      if (chosen === null) return null;
      const stat = await files.write(chosen, bytes);
      return { ref: files.refFromPath(stat.path), version: versionOf(stat), downloaded: false };
    },

    async exportFile(name, bytes, mediaType, keep = []) {
      const extension = trailingExtension(name);
      const label = mediaType === 'text/html' ? 'Web page' : 'Exported file';
      let chosen: string | null;
      try {
        chosen = await invoke('pick_save', {
          title: 'Export',
          suggested: name,
          near: null,
          filters: extension ? [{ name: label, extensions: [extension] }] : [],
          purpose: 'export',
          keep: keep.flatMap((ref) => (ref.native ? [ref.native] : [])),
        });
      } catch (error) {
        if (hostErrorKind(error) !== 'NotAllowed') throw error;
        throw new UserFacingError('That file is a document open in Nivra, and the export would replace it. Export again under another name.', 'NotAllowed', {
          cause: error,
        });
      }
      if (chosen === null) return null;
      const stat = await files.write(chosen, bytes);
      return files.refFromPath(stat.path);
    },
  };
}
