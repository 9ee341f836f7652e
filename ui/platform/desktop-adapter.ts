import { AssetCache, type ObjectUrls } from './asset-cache';
import type { ShellBridge } from './bridge';
import { draftsPayload, parseDrafts } from './drafts';
import { convertHostError, hostError, isUserFacing, UserFacingError } from './errors';
import { FILE_TYPES, isSupported, kindOf, SUPPORTED_EXTENSIONS, trailingExtension } from './file-types';
import { parseLaunchAnswer } from './launch-answer';
import { decodeLink, hexUtf8, lastComponent } from './paths';
import { RecentList, type RecentStorage } from './recent-list';
import {
  EMPTY_BATCH,
  type CloseHandler,
  type DraftRecord,
  type ExternalOpenHandlers,
  type FileRef,
  type FileStat,
  type OpenBatch,
  type OpenedFile,
  type PlatformAdapter,
  type SaveResult,
} from './types';

/** The launch bookkeeping the adapter reports to. */
export interface LaunchReports {
  reportLaunchPathCount(count: number): void;
  launchPathsArrived(): void;
  mark(step: string): void;
}

/** What the desktop adapter needs besides the bridge; tests hand in fakes. */
export interface DesktopEnvironment {
  bridge: ShellBridge;
  /** The paths the host named at launch, or null when the page was given none. */
  launchList: readonly string[] | null;
  timing: LaunchReports;
  storage: RecentStorage;
  /** File ids ignore letter case where the file system does. */
  caseInsensitivePaths: boolean;
  urls: ObjectUrls;
  now(): number;
  /** Runs the callback after the next frame has been painted. */
  afterPaint(callback: () => void): void;
  setDocumentTitle(title: string): void;
}

interface NamedRead {
  name: string;
  read(): Promise<OpenedFile>;
}

const EVENT_OPEN_FILES = 'nivra://open-files';
const EVENT_FILES_DROPPED = 'nivra://files-dropped';
const EVENT_DRAG_ENTER = 'nivra://drag-enter';
const EVENT_DRAG_LEAVE = 'nivra://drag-leave';
const EVENT_DRAG_DROP = 'nivra://drag-drop';
const EVENT_CLOSE_REQUESTED = 'nivra://close-requested';

// Checked by tag rather than instanceof: a buffer made by the bridge may belong to another realm.
function toBytes(answer: unknown): Uint8Array {
  if (ArrayBuffer.isView(answer)) return new Uint8Array(answer.buffer, answer.byteOffset, answer.byteLength);
  if (Object.prototype.toString.call(answer) === '[object ArrayBuffer]') return new Uint8Array(answer as ArrayBuffer);
  throw new Error('The host answered text where file contents were expected.');
}

function stringsOf(value: unknown): string[] {
  return Array.isArray(value) ? value.filter((item): item is string => typeof item === 'string') : [];
}

/** Starts every read at once and waits for all, so one slow or failing file loses none of the others. */
async function readSeveral(reads: readonly NamedRead[], skipped: string[]): Promise<OpenBatch> {
  const results = await Promise.allSettled(reads.map((entry) => entry.read()));
  const files: OpenedFile[] = [];
  const failed: { name: string; error: Error }[] = [];
  results.forEach((result, i) => {
    if (result.status === 'fulfilled') files.push(result.value);
    else failed.push({ name: reads[i].name, error: result.reason instanceof Error ? result.reason : new Error(String(result.reason)) });
  });
  return { files, skipped, failed };
}

/** The platform adapter over the desktop host's commands and shell services. */
export function createDesktopAdapter(env: DesktopEnvironment): PlatformAdapter {
  const { bridge, timing } = env;
  const recent = new RecentList(env.storage, env.now);
  const assets = new AssetCache(
    async (docPath, relative) => toBytes(await bridge.invoke('read_asset', { docPath, relative })),
    env.urls,
  );
  let launchBatch: Promise<OpenBatch> | null = null;
  let closeHandlers: readonly CloseHandler[] = [];
  let stopCloseEvents: (() => void) | null = null;

  function refFromPath(path: string): FileRef {
    return {
      id: `path:${env.caseInsensitivePaths ? path.toLowerCase() : path}`,
      name: lastComponent(path),
      native: path,
      writable: true,
    };
  }

  async function openPath(path: string, keepId?: string): Promise<OpenedFile> {
    try {
      const stat = (await bridge.invoke('stat_file', { path })) as FileStat;
      const bytes = toBytes(await bridge.invoke('read_file', { path }));
      const ref = refFromPath(stat.path);
      return { ref: keepId === undefined ? ref : { ...ref, id: keepId }, bytes, lastModified: stat.modified };
    } catch (error) {
      throw convertHostError(error, lastComponent(path), 'open');
    }
  }

  async function readLaunchFile(path: string): Promise<OpenedFile> {
    try {
      const { stat, bytes } = parseLaunchAnswer(toBytes(await bridge.invoke('read_launch_file', { path })));
      return { ref: refFromPath(stat.path), bytes, lastModified: stat.modified };
    } catch (error) {
      throw convertHostError(error, lastComponent(path), 'open');
    }
  }

  async function write(path: string, bytes: Uint8Array): Promise<FileStat> {
    try {
      return (await bridge.invoke('write_file', bytes, { headers: { 'x-nivra-path': hexUtf8(path) } })) as FileStat;
    } catch (error) {
      throw convertHostError(error, lastComponent(path), 'save');
    }
  }

  function readPaths(paths: readonly string[], read: (path: string) => Promise<OpenedFile>): Promise<OpenBatch> {
    timing.mark('paths-received');
    const skipped = paths.filter((path) => !isSupported(path)).map(lastComponent);
    const reads = paths.filter(isSupported).map((path) => ({ name: lastComponent(path), read: () => read(path) }));
    return readSeveral(reads, skipped).finally(() => timing.mark('file-read'));
  }

  if (env.launchList) {
    timing.reportLaunchPathCount(env.launchList.length);
    if (env.launchList.length > 0) {
      timing.launchPathsArrived();
      launchBatch = readPaths(env.launchList, readLaunchFile);
    }
  }

  async function saveAs(name: string, bytes: Uint8Array, near?: FileRef | null): Promise<SaveResult | null> {
    const type = FILE_TYPES.find((row) => row.kind === kindOf(name))!;
    const chosen = await bridge
      .invoke('pick_save', {
        title: 'Save as',
        suggested: name,
        near: near?.native ?? null,
        filters: [{ name: `${type.label} files`, extensions: type.extensions }],
        purpose: 'save',
      })
      .catch((error) => Promise.reject(hostError(error)));
    if (typeof chosen !== 'string') return null;
    const stat = await write(chosen, bytes);
    return { ref: refFromPath(stat.path), lastModified: stat.modified, downloaded: false };
  }

  async function onCloseRequest(): Promise<void> {
    for (const handler of closeHandlers) {
      try {
        if (!(await handler())) return;
      } catch (error) {
        console.error('A close handler failed; closing anyway.', error);
      }
    }
    await bridge.invoke('window_close').catch((error) => console.error('Couldn’t close the window.', error));
  }

  function setCloseGuard(active: boolean): void {
    bridge.invoke('window_close_guard', { active }).catch((error) => console.error('Couldn’t set the close guard.', error));
  }

  return {
    platform: 'desktop',
    canSaveInPlace: true,
    supportsRecent: true,
    supportsAssetAccess: true,
    canOpenLinkedFiles: true,
    canRevealInFolder: true,

    async open() {
      const answer = await bridge
        .invoke('pick_files', {
          title: 'Open files',
          filters: [
            { name: 'Markdown, JSON and XML files', extensions: SUPPORTED_EXTENSIONS },
            ...FILE_TYPES.map((type) => ({ name: `${type.label} files`, extensions: type.extensions })),
            { name: 'All files', extensions: ['*'] },
          ],
        })
        .catch((error) => Promise.reject(hostError(error)));
      const paths = stringsOf(answer);
      if (paths.length === 0) return EMPTY_BATCH;
      // Every chosen file is read whatever its extension: the user picked it deliberately.
      return readSeveral(
        paths.map((path) => ({ name: lastComponent(path), read: () => openPath(path) })),
        [],
      );
    },

    async sameFile(a, b) {
      return a.id === b.id;
    },

    openFromDrop(files) {
      const list = Array.from(files);
      const time = env.now();
      let counter = 0;
      const reads = list
        .filter((file) => isSupported(file.name))
        .map((file) => {
          const ref: FileRef = { id: `drop:${time}:${++counter}`, name: file.name, native: null, writable: false };
          return {
            name: file.name,
            read: async () => ({ ref, bytes: new Uint8Array(await file.arrayBuffer()), lastModified: file.lastModified }),
          };
        });
      const skipped = list.filter((file) => !isSupported(file.name)).map((file) => file.name);
      return readSeveral(reads, skipped);
    },

    async read(ref) {
      if (!ref.native) throw new UserFacingError(`“${ref.name}” can’t be reloaded. Open it again instead.`);
      return openPath(ref.native, ref.id);
    },

    async lastModified(ref) {
      if (!ref.native) return null;
      try {
        return ((await bridge.invoke('stat_file', { path: ref.native })) as FileStat).modified;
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
      const stat = await write(ref.native, bytes);
      return { ref, lastModified: stat.modified, downloaded: false };
    },

    saveAs,

    async exportFile(name, bytes, mediaType) {
      const extension = trailingExtension(name);
      const label = mediaType === 'text/html' ? 'Web page' : 'Exported file';
      const chosen = await bridge
        .invoke('pick_save', {
          title: 'Export',
          suggested: name,
          near: null,
          filters: extension ? [{ name: label, extensions: [extension] }] : [],
          purpose: 'export',
        })
        .catch((error) => Promise.reject(hostError(error)));
      if (typeof chosen !== 'string') return false;
      await write(chosen, bytes);
      return true;
    },

    async listRecent() {
      return recent.list();
    },

    async openRecent(id) {
      const entry = recent.find(id);
      if (!entry) throw new UserFacingError('That file is no longer in your recent list.');
      try {
        return await openPath(entry.path);
      } catch (error) {
        if (isUserFacing(error) && error.message.includes('moved or deleted')) {
          recent.remove(id);
          throw new UserFacingError(`“${entry.name}” was moved or deleted, so it was removed from your recent files.`);
        }
        throw error;
      }
    },

    async addRecent(ref) {
      if (ref.native) recent.add(ref.id, lastComponent(ref.native), ref.native);
    },

    async removeRecent(id) {
      recent.remove(id);
    },

    async requestAssetAccess() {
      return null;
    },

    hasAssetAccess(ref) {
      return ref.native !== null;
    },

    async resolveAsset(ref, source) {
      return ref.native ? assets.resolve(ref.id, ref.native, source) : null;
    },

    releaseAssets(ref) {
      if (ref) assets.release(ref.id);
    },

    async openLinked(ref, target) {
      if (!ref.native) return null;
      const relative = decodeLink(target);
      let resolved: unknown;
      try {
        resolved = await bridge.invoke('resolve_linked', { docPath: ref.native, relative });
      } catch (error) {
        throw convertHostError(error, relative, 'open');
      }
      if (typeof resolved !== 'string') throw new Error('The host answered no path for the link.');
      return openPath(resolved);
    },

    async openExternal(url) {
      try {
        await bridge.invoke('open_url', { url });
      } catch {
        throw new UserFacingError('That link couldn’t be opened in your browser.');
      }
      return true;
    },

    setWindowTitle(title) {
      env.setDocumentTitle(title);
      bridge.invoke('window_set_title', { title }).catch(() => {});
    },

    listenForExternalOpens(handlers: ExternalOpenHandlers) {
      let closed = false;
      let unlisteners: (() => void)[] = [];
      const subscribe = (event: string, handler: (payload: unknown) => void) => {
        const unlisten = bridge.listen(event, (payload) => {
          if (!closed) handler(payload);
        });
        if (closed) unlisten();
        else unlisteners = [...unlisteners, unlisten];
      };
      const handlePaths = (payload: unknown) => {
        const paths = stringsOf(payload);
        if (paths.length > 0) handlers.onOpen(readPaths(paths, (path) => openPath(path)));
      };

      if (env.launchList) {
        env.afterPaint(() => {
          if (closed || !launchBatch) return;
          // Handed over once: a later subscriber must not reopen the launch files.
          const batch = launchBatch;
          launchBatch = null;
          handlers.onOpen(batch);
        });
      } else {
        bridge.invoke('launch_files').then(
          (answer) => {
            const paths = stringsOf(answer);
            timing.reportLaunchPathCount(closed ? 0 : paths.length);
            if (closed || paths.length === 0) return;
            timing.launchPathsArrived();
            handlePaths(paths);
          },
          () => timing.reportLaunchPathCount(0),
        );
      }

      subscribe(EVENT_OPEN_FILES, handlePaths);
      subscribe(EVENT_FILES_DROPPED, handlePaths);
      subscribe(EVENT_DRAG_ENTER, (payload) => {
        const paths = typeof payload === 'object' && payload !== null ? (payload as { paths?: unknown }).paths : null;
        handlers.onDragActive(stringsOf(paths).length > 0);
      });
      subscribe(EVENT_DRAG_LEAVE, () => handlers.onDragActive(false));
      subscribe(EVENT_DRAG_DROP, () => handlers.onDragActive(false));

      return () => {
        closed = true;
        const current = unlisteners;
        unlisteners = [];
        current.forEach((unlisten) => unlisten());
      };
    },

    filePath(ref) {
      return ref.native;
    },

    async saveDrafts(drafts: readonly DraftRecord[]) {
      try {
        if (drafts.length === 0) await bridge.invoke('drafts_clear');
        else await bridge.invoke('drafts_write', draftsPayload(drafts));
      } catch (error) {
        throw hostError(error);
      }
    },

    async loadDrafts() {
      try {
        return parseDrafts(await bridge.invoke('drafts_read'));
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
        return await openPath(path);
      } catch {
        return null;
      }
    },

    async revealInFolder(ref) {
      if (!ref.native) throw new UserFacingError('This document isn’t saved to a file yet.');
      try {
        await bridge.invoke('reveal_path', { path: ref.native });
      } catch (error) {
        throw hostError(error);
      }
    },

    async processStartMs() {
      try {
        const start = await bridge.invoke('process_start_ms');
        return typeof start === 'number' ? start : null;
      } catch {
        return null;
      }
    },

    async startupSteps() {
      try {
        const steps = await bridge.invoke('startup_steps');
        if (!Array.isArray(steps)) return [];
        return steps.flatMap((step): [string, number | null][] =>
          Array.isArray(step) && typeof step[0] === 'string'
            ? [[step[0], typeof step[1] === 'number' ? step[1] : null]]
            : [],
        );
      } catch {
        return [];
      }
    },

    onCloseRequested(handler) {
      if (closeHandlers.length === 0) {
        setCloseGuard(true);
        stopCloseEvents = bridge.listen(EVENT_CLOSE_REQUESTED, () => void onCloseRequest());
      }
      closeHandlers = [...closeHandlers, handler];
      let subscribed = true;
      return () => {
        if (!subscribed) return;
        subscribed = false;
        closeHandlers = closeHandlers.filter((existing) => existing !== handler);
        if (closeHandlers.length === 0) {
          stopCloseEvents?.();
          stopCloseEvents = null;
          setCloseGuard(false);
        }
      };
    },
  };
}
