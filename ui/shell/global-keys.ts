import type { KeyPress, KeyTarget } from '../commands/key-mapping';
import type { UiState } from './ui-state.svelte';

/** The commands as the key handler sees them. */
export interface KeyCommands {
  map(event: KeyPress): KeyTarget;
  isEnabled(id: string): boolean;
  run(id: string): boolean;
}

export interface GlobalKeyEnvironment {
  ui: UiState;
  commands: KeyCommands;
  /** The element that scrolls the primary pane, when a document is shown. */
  primaryScroller?(): HTMLElement | null;
}

/** What an arrow key scrolls, in pixels; a page keeps this much of the previous view. */
const LINE_STEP_PX = 40;

/** The new scroll position for a reading key, or null when the key does not scroll. */
export function keyScrollTop(event: KeyboardEvent, element: HTMLElement): number | null {
  if (event.ctrlKey || event.altKey || event.metaKey) return null;
  const page = Math.max(LINE_STEP_PX, element.clientHeight - LINE_STEP_PX);
  const top = element.scrollTop;
  switch (event.key) {
    case 'PageDown':
      return top + page;
    case 'PageUp':
      return top - page;
    case ' ':
      return event.shiftKey ? top - page : top + page;
    case 'ArrowDown':
      return top + LINE_STEP_PX;
    case 'ArrowUp':
      return top - LINE_STEP_PX;
    case 'Home':
      return 0;
    case 'End':
      return element.scrollHeight;
    default:
      return null;
  }
}

// Keys that reach the window from the page body had no focused element to scroll: they
// scroll the primary pane, which takes focus so that the keys after them go there too.
// Keys on the pane itself are scrolled here as well: the engine's own key scrolling of a
// focused pane is not dependable (Home after Page Down is sometimes ignored).
function scrollReadingPane(event: KeyboardEvent, env: GlobalKeyEnvironment): void {
  const element = env.primaryScroller?.();
  if (!element) return;
  const target = event.target;
  const fromNowhere = target === document.body || target === document.documentElement || target === document;
  if (!fromNowhere && target !== element) return;
  const top = keyScrollTop(event, element);
  if (top === null) return;
  event.preventDefault();
  element.focus({ preventScroll: true });
  element.scrollTop = Math.max(0, Math.min(top, element.scrollHeight - element.clientHeight));
}

function isReloadKey(event: KeyboardEvent): boolean {
  if (event.key === 'F5' || event.key === 'BrowserRefresh') return true;
  return (event.ctrlKey || event.metaKey) && !event.altKey && (event.code === 'KeyR' || event.key.toLowerCase() === 'r');
}

/** Whether typing goes into the element: a field, a list box or editable content. */
function takesText(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  return target.isContentEditable || target.closest('input, textarea, select, [contenteditable]:not([contenteditable="false"])') !== null;
}

function isShortcutsKey(event: KeyboardEvent): boolean {
  return event.key === '?' && !event.ctrlKey && !event.altKey && !event.metaKey && !takesText(event.target);
}

/**
 * The window's key handler, run after the focused element had the key. The page must never
 * reload, since that would drop every open document; shortcuts wait while a question is
 * shown; a disabled command leaves its key to the page; Escape closes the menu and panels
 * first, then the drawer.
 */
export function handleGlobalKey(event: KeyboardEvent, env: GlobalKeyEnvironment): void {
  const { ui, commands } = env;
  if (isReloadKey(event)) {
    event.preventDefault();
    return;
  }
  if (ui.questions.shown || event.defaultPrevented) return;
  const target = commands.map(event);
  if (target === 'palette') {
    event.preventDefault();
    ui.overlays.show('palette');
    return;
  }
  if (target !== null) {
    if (!commands.isEnabled(target)) return;
    event.preventDefault();
    ui.overlays.close('menu');
    commands.run(target);
    return;
  }
  if (isShortcutsKey(event)) {
    event.preventDefault();
    ui.overlays.show('shortcuts');
    return;
  }
  if (event.key === 'Escape') {
    const { overlays } = ui;
    if (overlays.isOpen('menu') || overlays.isOpen('settings')) overlays.closeAll();
    else overlays.closeDrawer();
    return;
  }
  scrollReadingPane(event, env);
}
