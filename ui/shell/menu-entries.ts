import type { RecentListing } from '../platform/types';

/** The commands the menu lists first, in the order of the command table. */
export const MENU_FILE_COMMANDS = ['file.open', 'file.new', 'file.saveAs', 'file.exportHtml', 'file.print', 'file.close'] as const;
/** The commands below the recent files. */
export const MENU_HELP_COMMANDS = ['help.shortcuts', 'help.about'] as const;

export const RECENT_IN_MENU = 6;

/** The first recent entries, with the folder shown only where a name occurs more than once among them. */
export function recentMenuItems(entries: readonly RecentListing[]): { entry: RecentListing; showFolder: boolean }[] {
  const shown = entries.slice(0, RECENT_IN_MENU);
  return shown.map((entry) => ({
    entry,
    showFolder: shown.filter((other) => other.name === entry.name).length > 1,
  }));
}
