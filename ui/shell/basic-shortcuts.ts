import type { Lifecycle } from '../lifecycle/lifecycle';
import type { TabStore } from '../model/tabs.svelte';
import type { KeyAction } from './global-keys';
import type { UiState } from './ui-state.svelte';

/**
 * The file and view shortcuts the shell offers until the command table takes over the
 * keyboard: Ctrl+O, Ctrl+N, Ctrl+S, Ctrl+Shift+S, Ctrl+P, Ctrl+W, Ctrl+E, Ctrl+Shift+E and Alt+O. Letters
 * follow the keyboard layout, except with Alt alone, where the physical key counts because
 * Alt changes the character on some layouts; AltGr, which reports Ctrl+Alt, never counts.
 */
export function basicShortcuts(lifecycle: Lifecycle, tabs: TabStore, ui: UiState, contents: () => void) {
  const open = () => tabs.active !== null;
  const markdown = () => tabs.active?.kind === 'markdown';
  return (event: KeyboardEvent): KeyAction | null => {
    if (event.getModifierState?.('AltGraph')) return null;
    if (event.altKey && !event.ctrlKey && !event.metaKey && !event.shiftKey) {
      return event.code === 'KeyO' ? { enabled: open, run: contents } : null;
    }
    if (!(event.ctrlKey || event.metaKey) || event.altKey) return null;
    const key = event.key.toLowerCase();
    const shift = event.shiftKey;
    if (key === 'o' && !shift) return { run: () => void lifecycle.openFromDialog() };
    if (key === 'n' && !shift) return { run: () => lifecycle.newDocument() };
    if (key === 's') return { enabled: open, run: () => void (shift ? lifecycle.saveDocumentAs() : lifecycle.saveDocument()) };
    if (key === 'p' && !shift) return { enabled: markdown, run: () => void lifecycle.printDocument() };
    if (key === 'w' && !shift && event.ctrlKey) return { enabled: open, run: () => void lifecycle.closeTab() };
    if (key === 'e' && shift) return { enabled: open, run: () => void lifecycle.setMode('split') };
    if (key === 'e') return { enabled: open, run: () => void lifecycle.setMode(ui.mode === 'read' ? 'edit' : 'read') };
    return null;
  };
}
