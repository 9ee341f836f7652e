import type { Document } from '../model/document.svelte';
import { isSupported } from '../platform/file-types';
import type { MenuAction, PlatformAdapter } from '../platform/types';
import type { ReaderPane, ScrollOptions } from '../model/panes';
import { ArticleBlocks, measureBlocks, type BlockLayout, type ColumnMetrics, type Placement } from './article-blocks';
import type { FindSource } from './find-source';
import { searchedTextNodes, unsearched } from './searched-text';
import { applyCachedBlocks, finishBlocks } from '../render/block-finishing';
import type { DiagramTheme } from '../render/diagram-options';
import { lastPassing, LineMapReader } from './line-map';
import { documentAddress, menuTarget, type MenuTarget } from './menu-target';
import { imagePlaceholder } from '../render/image-placeholder';
import { gateRemoteMedia, remoteKey, remoteMediaAllowed, remoteMediaSelector } from '../render/remote-media-gate';
import type { ReaderScreen } from './reader-screen';
import { followJump, headingJump, sectionLine, type HeadingJump } from './section-line';
import type { RenderResult } from '../render/render-result';
import { slugify } from '../render/slug';

/** The reading mark sits this far below the top of the scroll area. */
export const READING_MARK_PX = 24;
const JUMP_MARGIN_PX = 20;
const FLASH_MS = 1300;
const COPIED_MS = 1500;
/** How long blocks another program changed keep their margin bar. */
const CHANGE_MARK_MS = 4000;
const CHANGED_CLASS = 'changed-on-disk';
/**
 * About this many characters of HTML are placed per task. Each slice costs a layout pass
 * that grows with the whole article, so small slices place a long document many times
 * slower; a few large ones take no longer than one piece, each task a fraction of it.
 */
const SLICE_CHARS = 3_000_000;

/** Where the reader sends links that leave the document. */
export interface ReaderLinks {
  openLinkedFile(path: string, background: boolean): void;
  openExternalLink(url: string): void;
}

export interface ReaderEnvironment {
  screen: ReaderScreen;
  platform: Pick<PlatformAdapter, 'hasAssetAccess' | 'resolveAsset'>;
  links: ReaderLinks;
  /**
   * The document the reader stands for now. Until its render is shown, the content on
   * screen belongs to another document and takes no clicks: its task lines and relative
   * links mean something else in the active one.
   */
  activeDocument(): Document | null;
  /** Told whenever a document with content has been placed on screen. */
  documentOnScreen(): void;
  prefersReducedMotion(): boolean;
  writeClipboard(text: string): Promise<void>;
  onScroll?(): void;
  /** Resolves in a later task, after the page has had a chance to paint and take input. */
  nextSlice(): Promise<void>;
  /** About how many characters of HTML are placed per task; a default suits the page. */
  sliceChars?: number;
  /** Told when a long render starts and stops being placed in slices. */
  placing?(busy: boolean): void;
}

/** What the reader shows: a render result, the document it belongs to and the remote-media choice. */
export interface ReaderContent {
  doc: Document | null;
  /** The text the result was rendered from; the task boxes' lines count in it. */
  source: string;
  result: RenderResult;
  remoteImages: boolean;
  /** The palette diagrams are drawn in; absent or null while diagrams are turned off. */
  diagrams?: DiagramTheme | null;
}

/** A placement under way; one from scratch appends every block in order. */
interface Placing {
  placement: Placement;
  fromScratch: boolean;
}

const externalLink = /^(?:https?:|mailto:|tel:|\/\/)/i;

/** The zero-based line of a text, or null past its end. */
function lineAt(text: string, line: number): string | null {
  return text.split('\n')[line] ?? null;
}

function pixels(value: string, fallback: number): number {
  const parsed = Number.parseFloat(value);
  return Number.isFinite(parsed) ? parsed : fallback;
}

function columnMetrics(article: HTMLElement): ColumnMetrics {
  const style = getComputedStyle(article);
  const fontSize = pixels(style.fontSize, 16);
  return { width: article.clientWidth || 640, fontSize, lineHeight: pixels(style.lineHeight, fontSize * 1.7) };
}

function decodeFragment(fragment: string): string {
  try {
    return decodeURIComponent(fragment);
  } catch {
    return fragment;
  }
}

/**
 * The reader's behaviour over its scroll container and article: placing and finishing the
 * HTML, the line map behind every scroll position, and the clicks inside the document. It
 * registers itself as the UI's reader pane while attached.
 */
export class ReaderController implements ReaderPane {
  readonly #scroller: HTMLElement;
  readonly #article: HTMLElement;
  readonly #env: ReaderEnvironment;
  readonly #blocks: ArticleBlocks;
  readonly #lineMap: LineMapReader;
  #generation = 0;
  #content: ReaderContent | null = null;
  #placed: RenderResult | null = null;
  /** The result being placed is a newer version of the shown document's file. */
  #markChanges = false;
  #placing: Placing | null = null;
  /** Elements placed since the last finishing pass; null when every block awaits it. */
  #unfinished: Element[] | null = [];
  /** The shown document still goes to its stored line: its blocks down to it are not all placed yet. */
  #restoreLine = false;
  #shownDoc: Document | null = null;
  #shownSource = '';
  #shownAny = false;
  #framePending = false;
  /** The last jump to an outline heading, while the view is on its way there or stays there. */
  #jump: HeadingJump | null = null;
  /** What the last context menu inside the article was opened on. */
  #menuTarget: MenuTarget | null = null;
  #width = 0;
  /** The fractional scroll position last asked for, and the whole pixels the view took for it. */
  #asked: { top: number; got: number } | null = null;

  constructor(scroller: HTMLElement, article: HTMLElement, env: ReaderEnvironment) {
    this.#scroller = scroller;
    this.#article = article;
    this.#env = env;
    const layout: BlockLayout = {
      view: (start) => {
        const height = scroller.clientHeight;
        return height > 0 ? { top: scroller.getBoundingClientRect().top - start.getBoundingClientRect().top, height } : null;
      },
      scrollBy: (delta) => {
        if (delta !== 0) this.#setScrollTop(this.#scrollTop() + delta);
      },
      metrics: () => columnMetrics(article),
      measure: measureBlocks,
    };
    this.#blocks = new ArticleBlocks(article, layout);
    this.#lineMap = new LineMapReader(scroller, article);
  }

  /** Registers the pane and starts listening; the returned function undoes all of it. */
  attach(): () => void {
    const { screen } = this.#env;
    screen.attachReader(this);
    const scroll = () => this.#scrolled();
    const click = (event: MouseEvent) => this.#clicked(event);
    // The host builds its menu after the page has seen the event; its items act on what was under it.
    const menu = (event: Event) => {
      this.#menuTarget = this.#stale() ? null : menuTarget(event.target instanceof Element ? event.target : null);
    };
    const menuElsewhere = (event: Event) => {
      if (!(event.target instanceof Node && this.#article.contains(event.target))) this.#menuTarget = null;
    };
    const print = () => this.placeAll();
    const page = this.#article.ownerDocument;
    const window = page.defaultView;
    this.#scroller.addEventListener('scroll', scroll, { passive: true });
    this.#article.addEventListener('click', click);
    this.#article.addEventListener('contextmenu', menu);
    page.addEventListener('contextmenu', menuElsewhere, true);
    window?.addEventListener('beforeprint', print);
    // A new width wraps every block anew: the heights measured at the old one no longer hold.
    const resized = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(() => this.#resized());
    resized?.observe(this.#scroller);
    return () => {
      this.#generation += 1;
      this.#placing = null;
      this.#menuTarget = null;
      this.#scroller.removeEventListener('scroll', scroll);
      this.#article.removeEventListener('click', click);
      this.#article.removeEventListener('contextmenu', menu);
      page.removeEventListener('contextmenu', menuElsewhere, true);
      window?.removeEventListener('beforeprint', print);
      resized?.disconnect();
      screen.detachReader(this);
    };
  }

  /**
   * Places a new result and finishes what it placed; with the same result only finishes
   * again. A new result for the document already shown replaces only the blocks that
   * changed, so the rest keep their layout and their finished code and diagrams. A long
   * result is placed in slices, one per task, so the page keeps painting and answering; it
   * is finished, and the document's line restored, once the last slice is in.
   */
  show(content: ReaderContent): void {
    const { doc, source, result } = content;
    this.#shownSource = source;
    this.#content = content;
    if (result === this.#placed) {
      // A placement under way finishes with the latest content once it is complete.
      if (!this.#placing) this.#finish(undefined);
      return;
    }
    const fromScratch = doc !== this.#shownDoc || !this.#shownAny || !this.#placed;
    this.#markChanges = !fromScratch && doc?.reloadedInPlace === true;
    if (fromScratch) {
      this.#restoreLine = true;
      this.#jump = null;
      this.#scroller.scrollTop = 0;
    }
    if (this.#placing) this.#unfinished = [...(this.#unfinished ?? []), ...this.#placing.placement.placed];
    const table = result.blocks ?? null;
    const patched = !fromScratch && table && result.patchOf && result.patchOf.previous === this.#placed?.blocks ? result.patchOf.runs : null;
    const placement =
      patched && table
        ? this.#blocks.patch(result.html, table, patched)
        : this.#placed && !fromScratch
          ? this.#blocks.update(result.html, result.lineCount - this.#placed.lineCount, table)
          : this.#blocks.replace(result.html, table);
    if (fromScratch) this.#unfinished = null;
    this.#placed = result;
    this.#shownDoc = doc;
    this.#shownAny = true;
    const placing = { placement, fromScratch };
    this.#placing = placing;
    const more = this.#step(placing);
    if (doc && result.html.trim() !== '') this.#env.documentOnScreen();
    if (more) void this.#placeRest(placing);
    else this.#placedAll(placement);
  }

  async #placeRest(placing: Placing): Promise<void> {
    this.#env.placing?.(true);
    do {
      await this.#env.nextSlice();
      if (this.#placing !== placing) return;
    } while (this.#step(placing));
    this.#placedAll(placing.placement);
  }

  // Places one slice, keeping the block being read where it is on screen. A document placed
  // from its start goes to its stored line as soon as the blocks down to it are in.
  #step({ placement, fromScratch }: Placing): boolean {
    const anchor = this.#anchor();
    const more = placement.step(this.#env.sliceChars ?? SLICE_CHARS);
    if (anchor?.block.isConnected) this.#setScrollTop(this.#scrollTop() + this.#viewTop(anchor.block) - anchor.top);
    const line = this.#shownDoc?.topLine ?? 0;
    if (more && fromScratch && this.#restoreLine && Number(this.#article.lastElementChild?.getAttribute('data-line')) > line) {
      this.#restore();
    }
    return more;
  }

  #placedAll(placement: Placement): void {
    if (this.#markChanges) this.#markChanged(placement.placed);
    const unfinished = this.#unfinished;
    // Blocks placed by a render cut short by this one are finished with it.
    const placed = unfinished && [...unfinished, ...placement.placed].filter((element) => element.isConnected);
    this.#unfinished = [];
    this.#placing = null;
    this.#env.placing?.(false);
    this.#finish(placed ?? undefined);
  }

  // Blocks a newer version of the file brought are marked for a while, and their count told.
  // A followed file tells nothing more: it changes all the time, the marks show where, and
  // a toast for every report would soon cover the end the user is watching.
  #markChanged(placed: readonly Element[]): void {
    const blocks = placed.filter((element) => element.isConnected && element.parentElement === this.#article);
    if (blocks.length === 0) return;
    for (const block of blocks) block.classList.add(CHANGED_CLASS);
    setTimeout(() => {
      for (const block of blocks) block.classList.remove(CHANGED_CLASS);
    }, CHANGE_MARK_MS);
    const doc = this.#shownDoc;
    if (!doc || doc.following) return;
    const count = blocks.length === 1 ? '1 change' : `${blocks.length} changes`;
    this.#env.screen.toast(`${count} in “${doc.name}”.`, 'info', 2000);
  }

  /** The finishing pass over `placed`, or over every block when it is absent. */
  #finish(placed: readonly Element[] | undefined): void {
    const content = this.#content;
    if (!content) return;
    const { doc, result, remoteImages, diagrams = null } = content;
    const finishing = { hasCode: result.hasCode, hasMermaid: result.hasMermaid, diagrams, placed, owner: doc?.id };
    applyCachedBlocks(this.#article, finishing);
    const { screen } = this.#env;
    const access = { remoteImages, remoteAllowed: screen.remoteAllowed, documentKey: doc ? remoteKey(doc) : '' };
    const withheld = gateRemoteMedia(this.#article, access, (node, nodes) => this.#blocks.swap(node, nodes));
    // Blocks not placed yet hold back their media too, once they are.
    const unplaced = remoteMediaAllowed(access) ? 0 : this.#blocks.unplacedElements(remoteMediaSelector, 'data-remote-').length;
    screen.remoteBlocked(withheld + unplaced, doc);
    void Promise.allSettled([
      this.#resolveImages(doc),
      finishBlocks(this.#article, finishing, (error) => {
        console.error('Diagrams could not be loaded:', error);
        screen.toast('Diagrams could not be loaded. Their source is shown instead.', 'error');
      }),
    ]);
    if (this.#restoreLine) this.#restore();
  }

  // Scrolls a document just shown to the line it was last read at.
  #restore(): void {
    this.#restoreLine = false;
    const line = this.#shownDoc?.topLine ?? 0;
    if (line > 0) this.scrollToLine(line);
    else this.#scroller.scrollTop = 0;
    this.#env.screen.readerMoved(line);
  }

  // The top-level block at the reading mark and where it sits in the view, so that blocks
  // replaced above it do not move what is being read.
  #anchor(): { block: Element; top: number } | null {
    if (this.#scroller.scrollTop <= 0) return null;
    const blocks = this.#article.children;
    const viewTop = this.#scroller.getBoundingClientRect().top;
    const above = lastPassing(blocks.length, (index) => blocks[index].getBoundingClientRect().bottom - viewTop <= READING_MARK_PX, -1);
    const block = blocks[Math.min(above + 1, blocks.length - 1)];
    return block ? { block, top: this.#viewTop(block) } : null;
  }

  #viewTop(element: Element): number {
    return element.getBoundingClientRect().top - this.#scroller.getBoundingClientRect().top;
  }

  /** Places the whole document, as a printout needs, until the view next moves. */
  placeAll(): void {
    this.#finishPlaced(this.#blocks.placeAll());
  }

  /** The reading column's type, line width or theme changed: the measured heights no longer hold. */
  relayout(): void {
    if (!this.#placing) this.#finishPlaced(this.#blocks.relayout());
  }

  /** The document's blocks for a search through the whole text. */
  blocks(): FindSource {
    const blocks = this.#blocks;
    // Diagram blocks show their source only while diagrams are off; a change of the setting is a new render for find.
    const skip = () => unsearched(this.#content?.diagrams != null);
    return {
      get blockCount() {
        return blocks.count;
      },
      blockText: (index) => blocks.textOf(index, skip()),
      placeBlock: async (index) => {
        this.#reveal(index);
        return blocks.nodesOf(index) ?? [];
      },
      placedNodes: (index) => blocks.nodesOf(index),
      textNodes: (nodes) => searchedTextNodes(nodes, skip()),
    };
  }

  #resized(): void {
    const width = this.#scroller.clientWidth;
    if (width === this.#width) return;
    const first = this.#width === 0;
    this.#width = width;
    if (!first) this.relayout();
  }

  // Blocks placed on the way somewhere get the finishing the others had.
  #finishPlaced(placed: readonly Element[]): void {
    if (placed.length > 0 && !this.#placing) this.#finish(placed);
  }

  #reveal(index: number): void {
    if (!this.#placing) this.#finishPlaced(this.#blocks.reveal(index));
  }

  topLine(): number {
    return this.#lineMap.lineAt(this.#scrollTop() + READING_MARK_PX);
  }

  scrollToLine(line: number, options: ScrollOptions = {}): void {
    this.#reveal(this.#blocks.blockOfLine(line));
    this.#scrollTo(this.#lineMap.offsetOf(line) - READING_MARK_PX, options.smooth ?? false);
  }

  scrollToId(id: string): void {
    const target = this.#findById(id);
    if (target) this.#jumpTo(target);
  }

  element(): HTMLElement {
    return this.#article;
  }

  focus(): void {
    this.#scroller.focus({ preventScroll: true });
  }

  progress(): number {
    const scrollable = this.#scroller.scrollHeight - this.#scroller.clientHeight;
    if (scrollable <= 0) return 0;
    return Math.min(1, Math.max(0, this.#scroller.scrollTop / scrollable));
  }

  #scrollTo(top: number, smooth: boolean): void {
    if (smooth && !this.#env.prefersReducedMotion()) this.#scroller.scrollTo({ top: Math.max(0, top), behavior: 'smooth' });
    else this.#setScrollTop(top);
  }

  // The view scrolls by whole pixels, cutting off any fraction. Asked for the nearest one and
  // read back as asked while it stays there, a position kept through reload after reload
  // does not creep by what each one cut off.
  #setScrollTop(top: number): void {
    const wanted = Math.max(0, top);
    this.#scroller.scrollTop = Math.round(wanted);
    const got = this.#scroller.scrollTop;
    this.#asked = Math.abs(got - wanted) <= 0.5 ? { top: wanted, got } : null;
  }

  #scrollTop(): number {
    const got = this.#scroller.scrollTop;
    return this.#asked?.got === got ? this.#asked.top : got;
  }

  // Another document's content, left on screen while the active one renders, is not where
  // the active document is read: scrolling it moves no line.
  #scrolled(): void {
    if (!this.#placing && !this.#blocks.covered()) this.#finishPlaced(this.#blocks.fill());
    if (this.#stale()) return;
    this.#env.onScroll?.();
    this.#reportSoon();
  }

  #reportSoon(): void {
    if (this.#framePending) return;
    this.#framePending = true;
    requestAnimationFrame(() => {
      this.#framePending = false;
      const { screen } = this.#env;
      if (screen.primaryPane() !== this || this.#stale()) return;
      const line = this.topLine();
      if (this.#shownDoc && !this.#restoreLine) this.#shownDoc.topLine = line;
      const scroller = this.#scroller;
      this.#jump = followJump(this.#jump, scroller.scrollTop);
      const section = sectionLine(scroller, this.#jump, line, () => this.#lineMap.lineAt(scroller.scrollTop + scroller.clientHeight));
      screen.readerMoved(line, this.progress(), section);
    });
  }

  #findById(id: string): HTMLElement | null {
    const index = this.#blocks.blockOfId(id);
    if (index >= 0) this.#reveal(index);
    for (const element of this.#article.querySelectorAll<HTMLElement>('[id]')) {
      if (element.id === id) return element;
    }
    return null;
  }

  #jumpTo(target: HTMLElement): void {
    const top = target.getBoundingClientRect().top - this.#scroller.getBoundingClientRect().top + this.#scroller.scrollTop;
    const heading = this.#placed?.outline.find((entry) => entry.id === target.id);
    this.#jump = heading ? headingJump(this.#scroller, top - JUMP_MARGIN_PX, heading.line) : null;
    this.#scrollTo(top - JUMP_MARGIN_PX, true);
    // The view may already be where the jump goes: no scroll then tells where it stands.
    if (heading) this.#reportSoon();
    target.classList.remove('flash-target');
    void target.offsetWidth;
    target.classList.add('flash-target');
    setTimeout(() => target.classList.remove('flash-target'), FLASH_MS);
  }

  async #resolveImages(doc: Document | null): Promise<void> {
    this.#generation += 1;
    const generation = this.#generation;
    const { screen, platform } = this.#env;
    const ref = doc?.ref ?? null;
    const resolve = (path: string) => (ref && platform.hasAssetAccess(ref) ? platform.resolveAsset(ref, path).catch(() => null) : Promise.resolve(null));
    const images = [...this.#article.querySelectorAll<HTMLImageElement>('img[data-rel-src]:not([src])')];
    for (const image of images) {
      const path = image.dataset.relSrc ?? '';
      const url = await resolve(path);
      if (generation !== this.#generation) return;
      if (url) {
        image.src = url;
        continue;
      }
      if (image.isConnected) this.#blocks.swap(image, [imagePlaceholder(this.#article.ownerDocument, path, image.alt)]);
    }
    // The images of blocks not placed yet are asked for as placing them would, once per
    // source, so that the count covers the whole document.
    const unplaced = new Map<string, number>();
    for (const image of this.#blocks.unplacedElements('img[data-rel-src]:not([src])', 'data-rel-src')) {
      const path = image.getAttribute('data-rel-src') ?? '';
      unplaced.set(path, (unplaced.get(path) ?? 0) + 1);
    }
    let missing = 0;
    for (const [path, count] of unplaced) {
      const url = await resolve(path);
      if (generation !== this.#generation) return;
      if (!url) missing += count;
    }
    // Placeholders in blocks kept from an earlier render still stand for missing images.
    screen.imagesUnresolved(this.#article.querySelectorAll('.img-placeholder:not(.remote-placeholder)').length + missing);
  }

  #stale(): boolean {
    return this.#content?.doc !== this.#env.activeDocument();
  }

  #clicked(event: MouseEvent): void {
    const target = event.target instanceof Element ? event.target : null;
    if (!target) return;
    if (this.#stale()) {
      event.preventDefault();
      return;
    }
    const copy = target.closest('.code-copy');
    if (copy instanceof HTMLElement) {
      this.#copyCode(copy);
      return;
    }
    if (target instanceof HTMLInputElement && target.classList.contains('task-checkbox')) {
      event.preventDefault();
      this.#toggleTask(target);
      return;
    }
    const link = target.closest('a[href]');
    if (link) {
      event.preventDefault();
      this.#followLink(link.getAttribute('href') ?? '', event.ctrlKey || event.metaKey);
    }
  }

  /** Carries out an item of the context menu last opened in the article. */
  menuAction(action: MenuAction): void {
    const target = this.#menuTarget;
    if (!target || this.#stale()) return;
    const path = this.#shownDoc?.ref?.native ?? null;
    if (action === 'open-link') {
      if (target.link !== null) this.#followLink(target.link, false);
      return;
    }
    const written = action === 'copy-link-address' ? target.link : target.image;
    if (written === null) return;
    this.#env.writeClipboard(documentAddress(written, path)).catch(() => this.#env.screen.toast('Couldn’t copy to the clipboard.', 'error'));
  }

  #copyCode(button: HTMLElement): void {
    const code = button.closest('.code-block')?.querySelector('pre code');
    this.#env.writeClipboard(code?.textContent ?? '').then(
      () => {
        button.textContent = 'Copied';
        setTimeout(() => (button.textContent = 'Copy'), COPIED_MS);
      },
      () => this.#env.screen.toast('Couldn’t copy to the clipboard.', 'error'),
    );
  }

  #toggleTask(box: HTMLInputElement): void {
    const { screen } = this.#env;
    const doc = this.#shownDoc;
    if (!doc) return;
    screen.flushEditor();
    const line = Number(box.dataset.taskLine);
    // Typing not yet rendered may have moved the lines: the box's line must still hold the
    // same task in the current text, or the tick would land on another line.
    if (doc.text !== this.#shownSource && lineAt(doc.text, line) !== lineAt(this.#shownSource, line)) {
      screen.toast('The document changed before that task was shown again. Tick it once more.', 'info');
      return;
    }
    if (!doc.toggleTask(line)) screen.toast('That task couldn’t be updated.', 'error');
  }

  #followLink(href: string, background: boolean): void {
    const { screen, links } = this.#env;
    if (href.startsWith('#')) {
      const fragment = decodeFragment(href.slice(1));
      const target = this.#findById(`h-${fragment}`) ?? this.#findById(fragment) ?? this.#findById(`h-${slugify(fragment)}`);
      if (!target) {
        screen.toast('That section doesn’t exist in this document.', 'info');
        return;
      }
      screen.jumping();
      this.#jumpTo(target);
      return;
    }
    if (externalLink.test(href)) {
      links.openExternalLink(href);
      return;
    }
    const path = href.split(/[?#]/, 1)[0];
    if (isSupported(path)) links.openLinkedFile(path, background);
    else screen.toast(`Nivra opens Markdown, JSON, XML and log files, so “${path}” can’t be opened here.`, 'info', 5000);
  }
}
