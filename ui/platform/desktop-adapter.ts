import type { ObjectUrls } from './asset-cache';
import type { ShellBridge } from './bridge';
import { createDialogsPart } from './desktop/dialogs';
import { createDraftsPart } from './desktop/drafts';
import { createFileAccess, createFilesPart } from './desktop/files';
import { createLaunchPart, type LaunchReports } from './desktop/launch';
import { createLinkedPart } from './desktop/linked';
import { createRecentPart } from './desktop/recent';
import { createWatchPart } from './desktop/watch';
import { createWindowPart } from './desktop/window';
import { hostInvoke } from './host-commands';
import type { RecentStorage } from './recent-list';
import type { PlatformAdapter } from './types';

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

/** The platform adapter over the desktop host's commands and shell services, one part per group of commands. */
export function createDesktopAdapter(env: DesktopEnvironment): PlatformAdapter {
  const invoke = hostInvoke(env.bridge);
  const listen = env.bridge.listen.bind(env.bridge);
  const files = createFileAccess(invoke, env.caseInsensitivePaths);
  const dialogs = createDialogsPart(invoke, files);
  return {
    platform: 'desktop',
    canSaveInPlace: true,
    supportsRecent: true,
    supportsAssetAccess: true,
    canOpenLinkedFiles: true,
    canRevealInFolder: true,
    ...createLaunchPart({ invoke, listen, files, launchList: env.launchList, timing: env.timing, afterPaint: env.afterPaint }),
    ...dialogs,
    ...createFilesPart(invoke, files, dialogs.saveAs, env.now),
    ...createRecentPart(files, env.storage, env.now),
    ...createLinkedPart(invoke, files, env.urls),
    ...createDraftsPart(invoke, files, () => new Promise((resolve) => env.afterPaint(resolve))),
    ...createWindowPart(invoke, listen, env.setDocumentTitle),
    ...createWatchPart(invoke, listen),
  };
}
