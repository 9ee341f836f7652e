import type { MermaidConfig } from 'mermaid';
import { DRAW_TIME_LIMIT_MS, TOO_SLOW_NOTE } from './diagram-budget';
import { diagramCache, diagramFailures, diagramSource, failureKey, showDiagram, showDiagramError, undrawnBlocks } from './diagram-display';
import { loadFramedLibrary } from './diagram-frame';
import { diagramConfig, type DiagramTheme } from './diagram-options';
import { FifoCache } from './fifo-cache';
import { loadSanitizer, sanitizeSvg } from './sanitizer';
import { nextTask } from '../tasks/slices';

/** The part of the diagram library the drawing uses. */
export interface DiagramLibrary {
  initialize(config: MermaidConfig): void;
  /** Loads what the source's kind needs and checks it, so drawing is timed on its own. */
  parse(source: string): Promise<void>;
  render(id: string, source: string): Promise<{ svg: string }>;
}

/** Where the library and the sanitizer come from; tests replace it. */
export interface DrawingEnvironment {
  loadLibrary(): Promise<DiagramLibrary>;
  loadSanitizer(): Promise<void>;
  sanitizeSvg(svg: string): string;
  /** Lets input and painting in before the next diagram; absent where nothing waits. */
  nextTask?(): Promise<void>;
  /** The clock a drawing is timed by, in milliseconds. */
  now?(): number;
}

const pageEnvironment: DrawingEnvironment = {
  loadLibrary: () => loadFramedLibrary(),
  loadSanitizer,
  sanitizeSvg,
  // The library draws a diagram's promise chain without giving the page a turn, so a
  // document with many diagrams would hold the page for the whole pass.
  nextTask,
  now: () => performance.now(),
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
  diagramFailures.clear();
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
  const message = typeof error === 'string' ? error : String((error as { message?: unknown } | null)?.message ?? '');
  return message.split('\n', 1)[0].trim() || 'syntax error';
}

async function drawBlock(
  drawer: DiagramLibrary,
  root: Element,
  block: HTMLElement,
  theme: DiagramTheme,
  isCurrent: () => boolean,
  owner: string | undefined,
): Promise<void> {
  const source = diagramSource(block);
  const shown = () => isCurrent() && root.contains(block);
  // What the library could not draw, or drew too slowly, it would not draw better next time.
  const refuse = (message: string) => {
    diagramFailures.set(failureKey(source), message);
    if (shown()) showDiagramError(block, message);
  };
  nextId += 1;
  block.dataset.rendered = 'pending';
  let started = 0;
  let svg: string;
  try {
    await drawer.parse(source);
    started = environment.now?.() ?? 0;
    ({ svg } = await drawer.render(`nivra-diagram-${nextId}`, source));
  } catch (error) {
    refuse(firstLine(error));
    return;
  }
  if ((environment.now?.() ?? 0) - started > DRAW_TIME_LIMIT_MS) {
    refuse(TOO_SLOW_NOTE);
    return;
  }
  try {
    await environment.loadSanitizer();
    const clean = environment.sanitizeSvg(svg);
    diagramCache.set(FifoCache.key(theme, source), clean, owner);
    if (shown()) showDiagram(block, clean);
  } catch (error) {
    if (shown()) showDiagramError(block, firstLine(error));
  }
}

async function drawPass(root: Element, theme: DiagramTheme, isCurrent: () => boolean, owner: string | undefined): Promise<void> {
  const drawer = await loadLibrary();
  if (initialisedTheme !== theme) {
    drawer.initialize(diagramConfig(theme));
    initialisedTheme = theme;
  }
  for (const block of undrawnBlocks(root)) {
    await environment.nextTask?.();
    if (!isCurrent()) return;
    if (!root.contains(block)) continue;
    // An identical diagram earlier in this pass may have failed.
    const failure = diagramFailures.get(failureKey(diagramSource(block)));
    if (failure === undefined) await drawBlock(drawer, root, block, theme, isCurrent, owner);
    else showDiagramError(block, failure);
  }
}

/**
 * Draws the undrawn blocks under root one at a time, each through the SVG sanitizer into
 * the cache, as `owner`'s. Stops once isCurrent says a newer pass over root has begun.
 * Rejects only when the library cannot be loaded.
 */
export function renderPending(root: Element, theme: DiagramTheme, isCurrent: () => boolean = () => true, owner?: string): Promise<void> {
  const pass = turn.then(() => (isCurrent() ? drawPass(root, theme, isCurrent, owner) : undefined));
  turn = pass.catch(() => undefined);
  return pass;
}
