import type { MermaidConfig } from 'mermaid';
import { diagramCache, diagramSource, showDiagram, showDiagramError, undrawnBlocks } from './diagram-display';
import { loadFramedLibrary } from './diagram-frame';
import { diagramConfig, type DiagramTheme } from './diagram-options';
import { FifoCache } from './fifo-cache';
import { loadSanitizer, sanitizeSvg } from './sanitizer';

/** The part of the diagram library the drawing uses. */
export interface DiagramLibrary {
  initialize(config: MermaidConfig): void;
  render(id: string, source: string): Promise<{ svg: string }>;
}

/** Where the library and the sanitizer come from; tests replace it. */
export interface DrawingEnvironment {
  loadLibrary(): Promise<DiagramLibrary>;
  loadSanitizer(): Promise<void>;
  sanitizeSvg(svg: string): string;
  /** Lets input and painting in before the next diagram; absent where nothing waits. */
  nextTask?(): Promise<void>;
}

const pageEnvironment: DrawingEnvironment = {
  loadLibrary: () => loadFramedLibrary(),
  loadSanitizer,
  sanitizeSvg,
  // The library draws a diagram's promise chain without giving the page a turn, so a
  // document with many diagrams would hold the page for the whole pass.
  nextTask: () => new Promise((resolve) => setTimeout(resolve, 0)),
};

let environment = pageEnvironment;
let library: DiagramLibrary | null = null;
let pendingLibrary: Promise<DiagramLibrary> | null = null;
let initialisedTheme: DiagramTheme | null = null;
let nextId = 0;
// The library keeps one global configuration, so passes take turns: a pass never has the
// theme changed under it while one of its diagrams is being drawn.
let turn: Promise<void> = Promise.resolve();

/** Replaces where the library and the sanitizer come from; for tests only. */
export function setDrawingEnvironmentForTesting(replacement: DrawingEnvironment | null): void {
  environment = replacement ?? pageEnvironment;
  library = null;
  pendingLibrary = null;
  initialisedTheme = null;
}

function loadLibrary(): Promise<DiagramLibrary> {
  if (library) return Promise.resolve(library);
  pendingLibrary ??= environment.loadLibrary().then(
    (loaded) => (library = loaded),
    (error: unknown) => {
      pendingLibrary = null;
      throw error;
    },
  );
  return pendingLibrary;
}

function firstLine(error: unknown): string {
  const message =
    typeof error === 'string' ? error : String((error as { message?: unknown } | null)?.message ?? '');
  return message.split('\n', 1)[0].trim() || 'syntax error';
}

async function drawBlock(drawer: DiagramLibrary, root: Element, block: HTMLElement, theme: DiagramTheme, isCurrent: () => boolean): Promise<void> {
  const source = diagramSource(block);
  nextId += 1;
  block.dataset.rendered = 'pending';
  try {
    const { svg } = await drawer.render(`nivra-diagram-${nextId}`, source);
    await environment.loadSanitizer();
    const clean = environment.sanitizeSvg(svg);
    diagramCache.set(FifoCache.key(theme, source), clean);
    if (isCurrent() && root.contains(block)) showDiagram(block, clean);
  } catch (error) {
    if (isCurrent() && root.contains(block)) showDiagramError(block, firstLine(error));
  }
}

async function drawPass(root: Element, theme: DiagramTheme, isCurrent: () => boolean): Promise<void> {
  const drawer = await loadLibrary();
  if (initialisedTheme !== theme) {
    drawer.initialize(diagramConfig(theme));
    initialisedTheme = theme;
  }
  for (const block of undrawnBlocks(root)) {
    await environment.nextTask?.();
    if (!isCurrent()) return;
    if (root.contains(block)) await drawBlock(drawer, root, block, theme, isCurrent);
  }
}

/**
 * Draws the undrawn blocks under root one at a time, each through the SVG sanitizer into
 * the cache. Stops once isCurrent says a newer pass over root has begun. Rejects only when
 * the library cannot be loaded.
 */
export function renderPending(root: Element, theme: DiagramTheme, isCurrent: () => boolean = () => true): Promise<void> {
  const pass = turn.then(() => (isCurrent() ? drawPass(root, theme, isCurrent) : undefined));
  turn = pass.catch(() => undefined);
  return pass;
}
