import type { Lifecycle } from '../lifecycle/lifecycle';

/** What the tab menu can do with its document. */
export type TabMenuAction = 'close' | 'closeOthers' | 'closeRight' | 'closeSaved' | 'copyPath' | 'showInFolder' | 'reopen';

/** The flows the tab menu runs, and what it reads to enable them. */
export type TabMenuLifecycle = Pick<
  Lifecycle,
  'closeTab' | 'closeOtherTabs' | 'closeTabsToTheRight' | 'closeSavedTabs' | 'copyFilePath' | 'showInFolder' | 'reopenClosedTab' | 'closedTabs' | 'canShowInFolder'
>;

export interface TabMenuItem {
  action: TabMenuAction;
  label: string;
  /** The key cap shown beside the label. */
  keys?: string;
  enabled: boolean;
  /** Drawn after a separator that starts a new group. */
  groupStart: boolean;
}

/** What decides which items the tab menu offers and which of them can be chosen. */
export interface TabMenuFacts {
  openDocuments: number;
  /** The menu's document is the last tab. */
  isLast: boolean;
  hasFile: boolean;
  canShowInFolder: boolean;
  closedTabs: number;
}

export const TAB_MENU_MIN_WIDTH_PX = 230;
const EDGE_GAP_PX = 8;

/** The items, with the keys of the commands that do the same to the active tab, as the command table shows them. */
export function tabMenuItems(facts: TabMenuFacts, shortcutOf: (id: string) => string | undefined): TabMenuItem[] {
  const item = (action: TabMenuAction, label: string, enabled = true, groupStart = false, keys?: string): TabMenuItem => ({
    action,
    label,
    keys,
    enabled,
    groupStart,
  });
  const items = [
    item('close', 'Close', true, false, shortcutOf('file.close')),
    item('closeOthers', 'Close other tabs', facts.openDocuments >= 2),
    item('closeRight', 'Close tabs to the right', !facts.isLast),
    item('closeSaved', 'Close saved tabs'),
  ];
  if (facts.hasFile) {
    items.push(item('copyPath', 'Copy file path', true, true));
    if (facts.canShowInFolder) items.push(item('showInFolder', 'Show in file manager'));
  }
  items.push(item('reopen', 'Reopen closed tab', facts.closedTabs > 0, true, shortcutOf('tab.reopen')));
  return items;
}

export interface Box {
  width: number;
  height: number;
}

/**
 * Where a menu asked for at `point` goes so that it stays 8 px inside the viewport: moved left
 * when it would pass the right edge, opened upwards when it would pass the bottom.
 */
export function placeMenu(point: { x: number; y: number }, menu: Box, viewport: Box): { left: number; top: number } {
  let left = point.x;
  if (left + menu.width > viewport.width - EDGE_GAP_PX) left = Math.max(EDGE_GAP_PX, viewport.width - menu.width - EDGE_GAP_PX);
  let top = point.y;
  if (top + menu.height > viewport.height - EDGE_GAP_PX) top = Math.max(EDGE_GAP_PX, point.y - menu.height);
  return { left, top };
}
