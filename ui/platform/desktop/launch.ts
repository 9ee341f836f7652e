import type { ShellBridge } from '../bridge';
import { convertHostError } from '../errors';
import { isSupported } from '../file-types';
import type { HostInvoke } from '../host-commands';
import { parseLaunchAnswer } from '../launch-answer';
import { lastComponent } from '../paths';
import { versionOf, type ExternalOpenHandlers, type OpenBatch, type OpenedFile, type PlatformAdapter } from '../types';
import { readSeveral, type FileAccess } from './files';

/** The launch bookkeeping the adapter reports to. */
export interface LaunchReports {
  reportLaunchPathCount(count: number): void;
  launchPathsArrived(): void;
  mark(step: string): void;
}

/** What the launch part needs from the page and the shell. */
export interface LaunchEnvironment {
  invoke: HostInvoke;
  listen: ShellBridge['listen'];
  files: FileAccess;
  /** The paths the host named at launch, or null when the page was given none. */
  launchList: readonly string[] | null;
  timing: LaunchReports;
  /** Runs the callback after the next frame has been painted. */
  afterPaint(callback: () => void): void;
}

const EVENT_OPEN_FILES = 'nivra://open-files';
const EVENT_FILES_DROPPED = 'nivra://files-dropped';
const EVENT_DRAG_ENTER = 'nivra://drag-enter';
const EVENT_DRAG_LEAVE = 'nivra://drag-leave';
const EVENT_DRAG_DROP = 'nivra://drag-drop';

function stringsOf(value: unknown): string[] {
  return Array.isArray(value) ? value.filter((item): item is string => typeof item === 'string') : [];
}

type LaunchPart = Pick<PlatformAdapter, 'listenForExternalOpens' | 'processStartMs' | 'startupSteps'>;

/**
 * The files the program was started with, files other programs or drops hand over later,
 * and the start-up timings. The launch files start reading as soon as the part is made.
 */
export function createLaunchPart(env: LaunchEnvironment): LaunchPart {
  const { invoke, files, timing } = env;
  let launchBatch: Promise<OpenBatch> | null = null;

  async function readLaunchFile(path: string): Promise<OpenedFile> {
    try {
      const { stat, bytes } = parseLaunchAnswer(await invoke('read_launch_file', { path }));
      return { ref: files.refFromPath(stat.path), bytes, version: versionOf(stat) };
    } catch (error) {
      throw convertHostError(error, lastComponent(path), 'open');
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

  return {
    listenForExternalOpens(handlers: ExternalOpenHandlers) {
      let closed = false;
      let unlisteners: (() => void)[] = [];
      const subscribe = (event: string, handler: (payload: unknown) => void) => {
        const unlisten = env.listen(event, (payload) => {
          if (!closed) handler(payload);
        });
        if (closed) unlisten();
        else unlisteners = [...unlisteners, unlisten];
      };
      const handlePaths = (payload: unknown) => {
        const paths = stringsOf(payload);
        if (paths.length > 0) handlers.onOpen(readPaths(paths, (path) => files.openPath(path)));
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
        invoke('launch_files').then(
          (paths) => {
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

    async processStartMs() {
      try {
        return await invoke('process_start_ms');
      } catch {
        return null;
      }
    },

    async startupSteps() {
      try {
        return await invoke('startup_steps');
      } catch {
        return [];
      }
    },
  };
}
