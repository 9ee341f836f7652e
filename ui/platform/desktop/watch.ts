import type { ShellBridge } from '../bridge';
import { convertHostError } from '../errors';
import type { HostInvoke } from '../host-commands';
import type { FileChange, PlatformAdapter } from '../types';

const EVENT_FILE_CHANGED = 'nivra://file-changed';
const CHANGES: readonly FileChange['change'][] = ['changed', 'deleted', 'appeared'];

type WatchPart = Pick<PlatformAdapter, 'watch' | 'unwatch' | 'onFileChanged' | 'readFrom'>;

/** A payload as the host sends it, or null for anything malformed. */
export function fileChangeOf(payload: unknown): FileChange | null {
  if (typeof payload !== 'object' || payload === null) return null;
  const { path, change } = payload as Record<string, unknown>;
  if (typeof path !== 'string' || !CHANGES.includes(change as FileChange['change'])) return null;
  return { path, change: change as FileChange['change'] };
}

/** The host's file watches, and the bytes a watched file gained. */
export function createWatchPart(invoke: HostInvoke, listen: ShellBridge['listen']): WatchPart {
  return {
    async watch(ref) {
      if (!ref.native) return false;
      try {
        return await invoke('watch_file', { path: ref.native });
      } catch {
        // The focus check still covers a file that can't be watched.
        return false;
      }
    },

    unwatch(ref) {
      if (ref.native) invoke('unwatch_file', { path: ref.native }).catch(() => {});
    },

    onFileChanged(handler) {
      return listen(EVENT_FILE_CHANGED, (payload) => {
        const change = fileChangeOf(payload);
        if (change) handler(change);
      });
    },

    async readFrom(ref, offset, crc) {
      if (!ref.native) throw new Error(`“${ref.name}” has no file.`);
      try {
        return await invoke('read_file_from', { path: ref.native, offset, crc });
      } catch (error) {
        throw convertHostError(error, ref.name, 'open');
      }
    },
  };
}
