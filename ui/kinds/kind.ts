import type { Component } from 'svelte';
import type { Document } from '../model/document.svelte';
import type { PlatformAdapter } from '../platform/types';
import type { FileKind } from '../platform/file-types';
import type { ReaderLinks } from '../reader/reader-controller';
import type { ReaderScreen } from '../reader/reader-screen';
import type { DocumentStats, OutlineEntry } from '../render/render-result';
import type { RenderScheduler } from '../render/render-scheduler.svelte';
import type { SettingsStore } from '../settings/settings.svelte';
import type { OutlineNote } from '../viewers/outline-note';
import type { StructureSlot, ViewerHost } from '../viewers/viewer-host';

/** A find bar the find command can open. */
export interface FindBarHandle {
  show(): unknown;
}

/** What the reader's Markdown view needs beyond what every view gets. */
export interface ReaderServices {
  scheduler: RenderScheduler;
  screen: ReaderScreen;
  platform: PlatformAdapter;
  links: ReaderLinks;
}

/** What the shell hands every kind's view, which stands where the reader goes. */
export interface KindViewProps {
  doc: Document;
  host: ViewerHost;
  settings: SettingsStore;
  reader: ReaderServices;
  documentOnScreen: () => void;
  onScroll: (source: 'reader') => void;
  /** Makes the view's find bar the one the find command opens, while the view has it; answers the undo. */
  registerFind: (bar: FindBarHandle) => () => void;
  /** Called with the number of contents the view has shown: each is new content to follow. */
  onShown: (count: number) => void;
}

/** What the shell hands a kind's banner, shown after the banners. */
export interface KindBarProps {
  doc: Document;
  host: ViewerHost;
  structure: StructureSlot<unknown>;
}

/** What the shell hands a kind's segment of the status bar. */
export interface KindStatusProps {
  doc: Document;
  stats: DocumentStats | null;
  summary: unknown;
}

/** A kind's components and the note its empty outline shows. */
export interface KindParts {
  // Each kind's components take only the props they use of the shell's; the shell passes all.
  View: Component<any>;
  Status?: Component<any>;
  Bar?: Component<any>;
  /** What the empty outline says, given the structure slot's summary for this document (or null). */
  outlineNote: (summary: any, doc: Pick<Document, 'name' | 'tooLargeToRender'>) => 'headings' | OutlineNote;
}

/** Where the analyses of the documents' texts arrive: the render scheduler's and the structure slot's. */
export interface AnalysisSources {
  readonly rendered: { readonly resultDoc: object | null; readonly result: { outline: readonly OutlineEntry[]; stats: DocumentStats } };
  readonly structure: { readonly doc: object | null; readonly outline: readonly OutlineEntry[]; readonly summary: unknown };
}

/** What the analysis of a document's text has shown of it so far. */
export interface KindAnalysis {
  outline: readonly OutlineEntry[];
  stats: DocumentStats | null;
  /** The kind's summary record, or null. */
  summary: unknown;
  /** An analysis is on its way: the outline is loading, not empty. */
  pending: boolean;
}

/** The line icons a kind's tabs may show. */
export type KindIcon = 'markdown' | 'braces' | 'code' | 'list';

/** One kind of document: how its text is analysed, what it shows, and where its parts come from. */
export interface DocumentKind {
  readonly kind: FileKind;
  /** Its tabs' icon. */
  readonly icon: KindIcon;
  /** Its parts: at hand, or loaded the first time a document of the kind is active. */
  readonly parts: KindParts | (() => Promise<KindParts>);
  /** Whether the render scheduler converts the document's text. */
  renders(doc: Pick<Document, 'tooLargeToRender'>): boolean;
  analysis(doc: Pick<Document, 'tooLargeToRender'>, sources: AnalysisSources): KindAnalysis;
}

/** Nothing analysed, nothing coming. */
export const NO_ANALYSIS: KindAnalysis = Object.freeze({ outline: [], stats: null, summary: null, pending: false });
