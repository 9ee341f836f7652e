import type { UiState } from './ui-state.svelte';

/** What a shortcut runs; a failing `enabled` check leaves the key to the page. */
export interface KeyAction {
  enabled?: () => boolean;
  run(): void;
}

export interface GlobalKeyEnvironment {
  ui: UiState;
  /** The action bound to a key, if any. */
  resolve(event: KeyboardEvent): KeyAction | null;
}

function isReloadKey(event: KeyboardEvent): boolean {
  if (event.key === 'F5' || event.key === 'BrowserRefresh') return true;
  return (event.ctrlKey || event.metaKey) && !event.altKey && (event.code === 'KeyR' || event.key.toLowerCase() === 'r');
}

/**
 * The window's key handler, run after the focused element had the key. The page must never
 * reload, since that would drop every open document; shortcuts wait while a question is
 * shown; Escape closes the menu and panels first, then the drawer.
 */
export function handleGlobalKey(event: KeyboardEvent, env: GlobalKeyEnvironment): void {
  const { ui } = env;
  if (isReloadKey(event)) {
    event.preventDefault();
    return;
  }
  if (ui.dialog || event.defaultPrevented) return;
  const action = env.resolve(event);
  if (action) {
    if (action.enabled && !action.enabled()) return;
    event.preventDefault();
    ui.menuOpen = false;
    action.run();
    return;
  }
  if (event.key === 'Escape') {
    if (ui.menuOpen || ui.settingsOpen) ui.closeOverlays();
    else if (ui.drawerOpen) ui.drawerOpen = false;
  }
}
