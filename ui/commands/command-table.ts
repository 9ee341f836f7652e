import type { Document, ViewMode } from '../model/document.svelte';
import type { TabStore } from '../model/tabs.svelte';
import type { SettingsStore } from '../settings/settings.svelte';
import type { Theme } from '../settings/settings-record';

export type CommandGroup = 'File' | 'View' | 'Reading' | 'Help';

/** The line icons a command may show; the shell draws them. */
export type CommandIcon =
  | 'folder-open'
  | 'file-plus'
  | 'save'
  | 'download'
  | 'code'
  | 'printer'
  | 'close'
  | 'book'
  | 'pencil'
  | 'columns'
  | 'sidebar'
  | 'sliders'
  | 'keyboard'
  | 'search'
  | 'file';

export interface Command {
  id: string;
  label: string;
  /** The keys as shown to the user; the key mapping is separate. */
  shortcut?: string;
  icon?: CommandIcon;
  group: CommandGroup;
  /** Absent means always enabled. */
  enabled?: () => boolean;
  /** Does the command's work; answers whether it applied. */
  run: () => boolean;
}

/**
 * What commands act on. The shell fills it: the document flows, the overlays and the
 * contents pane live above this folder.
 */
export interface CommandContext {
  tabs: Pick<TabStore, 'documents' | 'active' | 'dirtyDocuments' | 'neighbour'>;
  settings: Pick<SettingsStore, 'value' | 'update'>;
  mode(): ViewMode;
  /** Makes the document the active tab and brings the window title along. */
  activate(doc: Document): void;
  openFromDialog(): unknown;
  newDocument(): unknown;
  saveDocument(): unknown;
  saveDocumentAs(): unknown;
  exportDocument(): unknown;
  printDocument(): unknown;
  closeTab(): unknown;
  saveAll(): unknown;
  reopenClosedTab(): unknown;
  closeOtherTabs(doc: Document): unknown;
  closeSavedTabs(): unknown;
  setMode(mode: ViewMode): unknown;
  toggleContents(): void;
  /** The active tab's places left by jumps within its document. */
  history: { readonly canGoBack: boolean; readonly canGoForward: boolean; back(): boolean; forward(): boolean };
  /** Opens the search of the pane in front: the editor's, the reader's or the viewer's. */
  find(): boolean;
  /** Turns following the end of the active document's file on or off. */
  toggleFollow(): void;
  changeTextSize(step: 1 | -1): void;
  openSample(): unknown;
  openPalette(): void;
  openSettings(): void;
  openShortcuts(): void;
  openAbout(): void;
}

export const TAB_JUMPS = 9;

const THEMES: readonly [Theme, string][] = [
  ['system', 'Match system'],
  ['light', 'Light'],
  ['dark', 'Dark'],
  ['sepia', 'Sepia'],
];

/** Wraps an action that starts work of its own: starting it is applying it. */
function started(action: () => unknown): () => boolean {
  return () => {
    void action();
    return true;
  };
}

/** Every command of the menu and the palette, in the order they list them. */
export function commandTable(context: CommandContext): readonly Command[] {
  const { tabs, settings } = context;
  const open = () => tabs.active !== null;
  const several = () => tabs.documents.length >= 2;
  // A Markdown document too large to render is read as plain text: no export, print or editing.
  const rendered = () => tabs.active?.kind === 'markdown' && !tabs.active.tooLargeToRender;
  const editable = () => open() && !tabs.active?.tooLargeToRender;
  const fromFile = () => !!tabs.active?.ref;
  const dirty = () => tabs.dirtyDocuments.length > 0;
  const step = (delta: number) => () => {
    const active = tabs.active;
    const next = active ? tabs.neighbour(active.id, delta) : undefined;
    if (!next) return false;
    context.activate(next);
    return true;
  };
  return [
    { id: 'file.open', label: 'Open file…', shortcut: 'Ctrl+O', icon: 'folder-open', group: 'File', run: started(context.openFromDialog) },
    { id: 'file.new', label: 'New document', shortcut: 'Ctrl+N', icon: 'file-plus', group: 'File', run: started(context.newDocument) },
    { id: 'file.save', label: 'Save', shortcut: 'Ctrl+S', icon: 'save', group: 'File', enabled: open, run: started(context.saveDocument) },
    {
      id: 'file.saveAs',
      label: 'Save as…',
      shortcut: 'Ctrl+Shift+S',
      icon: 'download',
      group: 'File',
      enabled: open,
      run: started(context.saveDocumentAs),
    },
    {
      id: 'file.exportHtml',
      label: 'Export as HTML',
      icon: 'code',
      group: 'File',
      enabled: rendered,
      run: started(context.exportDocument),
    },
    {
      id: 'file.print',
      label: 'Print or save as PDF',
      shortcut: 'Ctrl+P',
      icon: 'printer',
      group: 'File',
      enabled: rendered,
      run: started(context.printDocument),
    },
    { id: 'file.close', label: 'Close tab', shortcut: 'Ctrl+W', icon: 'close', group: 'File', enabled: open, run: started(context.closeTab) },
    { id: 'file.saveAll', label: 'Save all', shortcut: 'Ctrl+Alt+S', icon: 'save', group: 'File', enabled: dirty, run: started(context.saveAll) },
    { id: 'tab.next', label: 'Next tab', shortcut: 'Ctrl+Tab', group: 'View', enabled: several, run: step(1) },
    { id: 'tab.prev', label: 'Previous tab', shortcut: 'Ctrl+Shift+Tab', group: 'View', enabled: several, run: step(-1) },
    { id: 'tab.reopen', label: 'Reopen closed tab', shortcut: 'Ctrl+Shift+T', group: 'File', run: started(context.reopenClosedTab) },
    {
      id: 'tab.closeOthers',
      label: 'Close other tabs',
      group: 'File',
      enabled: several,
      run: () => {
        const active = tabs.active;
        if (!active) return false;
        void context.closeOtherTabs(active);
        return true;
      },
    },
    { id: 'tab.closeSaved', label: 'Close saved tabs', group: 'File', enabled: open, run: started(context.closeSavedTabs) },
    { id: 'view.read', label: 'Read mode', shortcut: 'Ctrl+E', icon: 'book', group: 'View', enabled: open, run: started(() => context.setMode('read')) },
    { id: 'view.edit', label: 'Edit mode', shortcut: 'Ctrl+E', icon: 'pencil', group: 'View', enabled: editable, run: started(() => context.setMode('edit')) },
    {
      id: 'view.split',
      label: 'Split view',
      shortcut: 'Ctrl+Shift+E',
      icon: 'columns',
      group: 'View',
      enabled: editable,
      run: started(() => context.setMode('split')),
    },
    {
      id: 'view.outline',
      label: 'Show or hide contents',
      shortcut: 'Alt+O',
      icon: 'sidebar',
      group: 'View',
      enabled: open,
      run: started(context.toggleContents),
    },
    { id: 'view.back', label: 'Back', shortcut: 'Alt+←', group: 'View', enabled: () => context.history.canGoBack, run: () => context.history.back() },
    {
      id: 'view.forward',
      label: 'Forward',
      shortcut: 'Alt+→',
      group: 'View',
      enabled: () => context.history.canGoForward,
      run: () => context.history.forward(),
    },
    { id: 'view.find', label: 'Find in document', shortcut: 'Ctrl+F', icon: 'search', group: 'View', enabled: open, run: context.find },
    { id: 'view.follow', label: 'Follow the end', group: 'View', enabled: fromFile, run: started(context.toggleFollow) },
    { id: 'view.settings', label: 'Reading settings', icon: 'sliders', group: 'View', run: started(context.openSettings) },
    { id: 'read.bigger', label: 'Increase text size', shortcut: 'Ctrl+Alt+=', group: 'Reading', run: started(() => context.changeTextSize(1)) },
    { id: 'read.smaller', label: 'Decrease text size', shortcut: 'Ctrl+Alt+-', group: 'Reading', run: started(() => context.changeTextSize(-1)) },
    ...THEMES.map(([theme, name]): Command => ({
      id: `theme.${theme}`,
      label: `Theme: ${name}`,
      group: 'Reading',
      run: started(() => settings.update({ theme })),
    })),
    {
      id: 'read.font',
      label: 'Switch between sans-serif and serif text',
      group: 'Reading',
      run: started(() => settings.update({ font: settings.value.font === 'serif' ? 'sans' : 'serif' })),
    },
    {
      id: 'read.bold',
      label: 'Treat bold lines as headings (on/off)',
      group: 'Reading',
      run: started(() => settings.update({ boldAsHeadings: !settings.value.boldAsHeadings })),
    },
    { id: 'help.shortcuts', label: 'Keyboard shortcuts', shortcut: '?', icon: 'keyboard', group: 'Help', run: started(context.openShortcuts) },
    { id: 'help.sample', label: 'Open the sample document', icon: 'file', group: 'Help', run: started(context.openSample) },
    { id: 'help.about', label: 'About Nivra', icon: 'book', group: 'Help', run: started(context.openAbout) },
  ];
}

/** `tab.jump.1` to `tab.jump.8` go to that tab, `tab.jump.9` to the last one. */
function tabJump(context: CommandContext, n: number): Command {
  const { tabs } = context;
  return {
    id: `tab.jump.${n}`,
    label: `Go to tab ${n}`,
    group: 'View',
    enabled: () => tabs.active !== null,
    run: () => {
      const list = tabs.documents;
      const target = n === TAB_JUMPS ? list[list.length - 1] : list[n - 1];
      if (!target) return false;
      context.activate(target);
      return true;
    },
  };
}

/** The command table with lookup and running by id. */
export class Commands {
  readonly table: readonly Command[];
  readonly #byId: ReadonlyMap<string, Command>;

  constructor(context: CommandContext) {
    this.table = commandTable(context);
    const jumps = Array.from({ length: TAB_JUMPS }, (_, index) => tabJump(context, index + 1));
    this.#byId = new Map([...this.table, ...jumps].map((command) => [command.id, command]));
  }

  /** The command with that id; an unknown id is a programming error. */
  get(id: string): Command {
    const command = this.#byId.get(id);
    if (!command) throw new Error(`Unknown command ${id}`);
    return command;
  }

  isEnabled(id: string): boolean {
    return this.get(id).enabled?.() ?? true;
  }

  /** Runs the command when it is enabled; answers whether it applied. */
  run(id: string): boolean {
    const command = this.get(id);
    if (command.enabled && !command.enabled()) return false;
    return command.run();
  }

  /** The shortcut shown for a command, if it has one. */
  shortcut(id: string): string | undefined {
    return this.get(id).shortcut;
  }

  /** A control's tooltip: what it does and, in parentheses, the command's keys. */
  tooltip(text: string, id: string): string {
    const shortcut = this.shortcut(id);
    return shortcut ? `${text} (${shortcut})` : text;
  }
}
