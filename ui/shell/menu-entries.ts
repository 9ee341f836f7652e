import type { Lifecycle } from '../lifecycle/lifecycle';
import type { TabStore } from '../model/tabs.svelte';
import type { RecentListing } from '../platform/types';
import type { IconName } from './icons';

/** One action of the "More actions" menu. */
export interface MenuAction {
  id: string;
  label: string;
  shortcut?: string;
  icon: IconName;
  enabled(): boolean;
  run(): void;
}

export const RECENT_IN_MENU = 6;

/** The file actions of the menu, in the order of the command table. */
export function fileActions(lifecycle: Lifecycle, tabs: TabStore): MenuAction[] {
  const always = () => true;
  const open = () => tabs.active !== null;
  const markdown = () => tabs.active?.kind === 'markdown';
  return [
    { id: 'file.open', label: 'Open file…', shortcut: 'Ctrl+O', icon: 'folder-open', enabled: always, run: () => void lifecycle.openFromDialog() },
    { id: 'file.new', label: 'New document', shortcut: 'Ctrl+N', icon: 'file-plus', enabled: always, run: () => lifecycle.newDocument() },
    { id: 'file.saveAs', label: 'Save as…', shortcut: 'Ctrl+Shift+S', icon: 'download', enabled: open, run: () => void lifecycle.saveDocumentAs() },
    { id: 'file.exportHtml', label: 'Export as HTML', icon: 'code', enabled: markdown, run: () => void lifecycle.exportDocument() },
    { id: 'file.print', label: 'Print or save as PDF', shortcut: 'Ctrl+P', icon: 'printer', enabled: markdown, run: () => void lifecycle.printDocument() },
    { id: 'file.close', label: 'Close tab', shortcut: 'Ctrl+W', icon: 'close', enabled: open, run: () => void lifecycle.closeTab() },
  ];
}

/** The first recent entries, with the folder shown only where a name occurs more than once among them. */
export function recentMenuItems(entries: readonly RecentListing[]): { entry: RecentListing; showFolder: boolean }[] {
  const shown = entries.slice(0, RECENT_IN_MENU);
  return shown.map((entry) => ({
    entry,
    showFolder: shown.filter((other) => other.name === entry.name).length > 1,
  }));
}
