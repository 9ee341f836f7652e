import type { ViewMode } from '../model/document.svelte';
import type { TabStore } from '../model/tabs.svelte';
import type { PlatformAdapter, PrintMark } from '../platform/types';
import type { Settings } from '../settings/settings-record';
import type { SettingsStore } from '../settings/settings.svelte';
import type { ToastAction, ToastTone } from '../model/notices';
import type { SessionStorage } from './session-record';

/** A modal question: the answer is the chosen button's value, or `cancelValue` on Escape. */
export interface QuestionRequest {
  title: string;
  body: string;
  items?: string[];
  buttons: { value: string; label: string; variant: 'primary' | 'danger' | 'plain' }[];
  cancelValue: string;
}

export type Ask = (request: QuestionRequest) => Promise<string>;

/** A pane that shows the document by source lines (the reader or the editor). */
export interface LinePane {
  topLine(): number;
  scrollToLine(line: number): void;
}

/** What the flows ask of the shell: telling, asking and the panes on screen. */
export interface LifecycleUi {
  toast(message: string, tone: ToastTone, durationMs?: number, actions?: readonly ToastAction[]): void;
  readonly ask: Ask;
  /** A question dialog is on screen. */
  readonly dialogOpen: boolean;
  readonly mode: ViewMode;
  /** Sets the view mode of the UI and of the active document. */
  setMode(mode: ViewMode): void;
  closeOverlays(): void;
  /** A document just became the active tab: per-document counters and the drawer reset. */
  documentActivated(): void;
  updateWindowTitle(): void;
  /** The pane whose top line the mode switch keeps (the editor in edit mode, else the reader). */
  primaryPane(): LinePane | null;
  /** Writes the editor's pending keystrokes into its document; nothing without an editor. */
  flushEditor(): void;
  focusEditor(): void;
  /**
   * Renders the active document's current text now instead of after the typing delay, and
   * resolves once the reader has placed that render.
   */
  renderNow(): Promise<void>;
  /** Resolves once the UI has updated and one animation frame has passed. */
  afterUpdate(): Promise<void>;
  /** The system's print dialog for the page, the print titled `title`. */
  print(title: string): void;
  /** The marks of the document the reader shows, every block placed, for a printed PDF. */
  printMarks(): PrintMark[];
  refreshRecent(): void;
  /** Puts text on the system clipboard; rejects when the clipboard refuses. */
  writeClipboard(text: string): Promise<void>;
}

/** Everything the flows work with, injected so that tests can stand in for the host and the shell. */
export interface LifecycleContext {
  ui: LifecycleUi;
  platform: PlatformAdapter;
  tabs: TabStore;
  settings: Pick<SettingsStore, 'value' | 'update'>;
  /** Where the tabs are kept for the next start; nothing is kept without it. */
  sessionStorage?: SessionStorage;
  /** Builds the self-contained web page of a Markdown text; loaded on the first export. */
  exportPage?: (name: string, text: string, settings: Settings) => Promise<string>;
  /** What a Markdown text named `name` calls itself; loaded on first use. */
  documentTitle?: (name: string, text: string, settings: Settings) => Promise<string>;
}
