import { UserFacingError } from './errors';
import type { PlatformAdapter } from './types';

const NEEDS_APP = 'This needs the Nivra desktop app.';

function unavailable(): Promise<never> {
  return Promise.reject(new UserFacingError(NEEDS_APP));
}

/**
 * The adapter of a page opened outside the desktop host, where no browser edition is
 * present: the UI starts and shows itself, and every file operation says it needs the app.
 */
export function createInertAdapter(setDocumentTitle: (title: string) => void): PlatformAdapter {
  return {
    platform: 'browser',
    canSaveInPlace: false,
    supportsRecent: false,
    supportsAssetAccess: false,
    canOpenLinkedFiles: false,
    canRevealInFolder: false,

    open: unavailable,
    sameFile: async (a, b) => a.id === b.id,
    openFromDrop: () => unavailable(),
    read: unavailable,
    fileVersion: async () => null,
    save: unavailable,
    saveAs: unavailable,
    exportFile: unavailable,
    listRecent: async () => [],
    openRecent: unavailable,
    addRecent: async () => {},
    removeRecent: async () => {},
    requestAssetAccess: async () => null,
    hasAssetAccess: () => false,
    resolveAsset: async () => null,
    releaseAssets: () => {},
    openLinked: async () => null,
    openExternal: unavailable,
    setWindowTitle: setDocumentTitle,
    listenForExternalOpens: () => () => {},
    filePath: (ref) => ref.native,
    saveDrafts: unavailable,
    loadDrafts: async () => [],
    draftFileOf: () => undefined,
    openDraftFile: async () => null,
    revealInFolder: unavailable,
    openExported: unavailable,
    // The browser's own print dialog names its files.
    namePrintFile: async () => undefined,
    processStartMs: async () => null,
    startupSteps: async () => [],
    onCloseRequested: () => () => {},
    onMenuAction: () => () => {},
    onBackForward: () => () => {},
    watch: async () => false,
    unwatch: () => {},
    onFileChanged: () => () => {},
    readFrom: unavailable,
  };
}
