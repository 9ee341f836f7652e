import { convertHostError, UserFacingError } from '../errors';
import type { HostInvoke } from '../host-commands';
import { isSupported } from '../file-types';
import { hexUtf8, lastComponent } from '../paths';
import { versionOf, type FileRef, type FileStat, type OpenBatch, type OpenedFile, type PlatformAdapter } from '../types';

/** Reading and writing files by path, shared by every part that opens or saves. */
export interface FileAccess {
  refFromPath(path: string): FileRef;
  /** Reads a file on the host's known-files list; `keepId` keeps the ref of a reload. */
  openPath(path: string, keepId?: string): Promise<OpenedFile>;
  write(path: string, bytes: Uint8Array): Promise<FileStat>;
}

export function createFileAccess(invoke: HostInvoke, caseInsensitivePaths: boolean): FileAccess {
  function refFromPath(path: string): FileRef {
    return {
      id: `path:${caseInsensitivePaths ? path.toLowerCase() : path}`,
      name: lastComponent(path),
      native: path,
      writable: true,
    };
  }

  return {
    refFromPath,

    async openPath(path, keepId) {
      try {
        const stat = await invoke('stat_file', { path });
        const bytes = await invoke('read_file', { path });
        const ref = refFromPath(stat.path);
        return { ref: keepId === undefined ? ref : { ...ref, id: keepId }, bytes, version: versionOf(stat) };
      } catch (error) {
        throw convertHostError(error, lastComponent(path), 'open');
      }
    },

    async write(path, bytes) {
      try {
        return await invoke('write_file', bytes, { headers: { 'x-nivra-path': hexUtf8(path) } });
      } catch (error) {
        throw convertHostError(error, lastComponent(path), 'save');
      }
    },
  };
}

/** One file of a batch: its name for the failure list, and how to read it. */
export interface NamedRead {
  name: string;
  read(): Promise<OpenedFile>;
}

/** Starts every read at once and waits for all, so one slow or failing file loses none of the others. */
export async function readSeveral(reads: readonly NamedRead[], skipped: string[]): Promise<OpenBatch> {
  const results = await Promise.allSettled(reads.map((entry) => entry.read()));
  const files: OpenedFile[] = [];
  const failed: { name: string; error: Error }[] = [];
  results.forEach((result, i) => {
    if (result.status === 'fulfilled') files.push(result.value);
    else failed.push({ name: reads[i].name, error: result.reason instanceof Error ? result.reason : new Error(String(result.reason)) });
  });
  return { files, skipped, failed };
}

type FilesPart = Pick<PlatformAdapter, 'sameFile' | 'openFromDrop' | 'read' | 'fileVersion' | 'save' | 'filePath'>;

/** Opening, reloading and saving documents the user already has. */
export function createFilesPart(invoke: HostInvoke, files: FileAccess, saveAs: PlatformAdapter['saveAs'], now: () => number): FilesPart {
  return {
    async sameFile(a, b) {
      return a.id === b.id;
    },

    openFromDrop(dropped) {
      const list = Array.from(dropped);
      const time = now();
      let counter = 0;
      const reads = list
        .filter((file) => isSupported(file.name))
        .map((file) => {
          const ref: FileRef = { id: `drop:${time}:${++counter}`, name: file.name, native: null, writable: false };
          return {
            name: file.name,
            read: async () => ({
              ref,
              bytes: new Uint8Array(await file.arrayBuffer()),
              version: { modified: file.lastModified, size: file.size, identity: null },
            }),
          };
        });
      const skipped = list.filter((file) => !isSupported(file.name)).map((file) => file.name);
      return readSeveral(reads, skipped);
    },

    async read(ref) {
      if (!ref.native) throw new UserFacingError(`“${ref.name}” can’t be reloaded. Open it again instead.`);
      return files.openPath(ref.native, ref.id);
    },

    async fileVersion(ref) {
      if (!ref.native) return null;
      try {
        return versionOf(await invoke('stat_file', { path: ref.native }));
      } catch {
        return null;
      }
    },

    async save(ref, bytes) {
      if (!ref.native || !ref.writable) {
        const result = await saveAs(ref.name, bytes);
        if (!result) throw new UserFacingError('Save cancelled.');
        return result;
      }
      const stat = await files.write(ref.native, bytes);
      return { ref, version: versionOf(stat), downloaded: false };
    },

    filePath(ref) {
      return ref.native;
    },
  };
}
