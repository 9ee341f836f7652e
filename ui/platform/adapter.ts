import { launchTiming } from './launch-timing';
import { shellBridge } from './bridge';
import { createDesktopAdapter } from './desktop-adapter';
import { createInertAdapter } from './inert-adapter';
import { takeLaunchList } from './launch-list';
import type { PlatformAdapter } from './types';

function setDocumentTitle(title: string): void {
  document.title = title;
}

function afterPaint(callback: () => void): void {
  requestAnimationFrame(() => setTimeout(callback, 0));
}

function localStorageOrNull(): Storage | null {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}

function createPlatform(): PlatformAdapter {
  // Taken even without a bridge, so the global never outlives this module.
  const launchList = takeLaunchList(window);
  const bridge = shellBridge();
  if (!bridge) return createInertAdapter(setDocumentTitle);
  return createDesktopAdapter({
    bridge,
    launchList,
    timing: launchTiming,
    storage: localStorageOrNull(),
    caseInsensitivePaths: /windows/i.test(navigator.userAgent),
    urls: { create: (blob) => URL.createObjectURL(blob), revoke: (url) => URL.revokeObjectURL(url) },
    now: Date.now,
    afterPaint,
    setDocumentTitle,
  });
}

/**
 * The page's one platform adapter: the desktop one inside the host, an inert one elsewhere.
 * Created when this module loads, so the launch files start reading before the UI mounts.
 */
export const platform: PlatformAdapter = createPlatform();
