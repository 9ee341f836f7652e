import fc from 'fast-check';
import { afterEach, beforeAll, beforeEach, describe, expect, test, vi } from 'vitest';
import { Document } from '../model/document.svelte';
import type { ToastTone } from '../model/notices';
import type { ReaderPane } from '../model/panes';
import { checkAsyncProperty } from '../platform/property-check';
import type { FileRef } from '../platform/types';
import { ReaderController, type ReaderContent, type ReaderEnvironment } from './reader-controller';
import type { ReaderScreen } from './reader-screen';
import { emptyRenderResult } from '../render/render-result';
import { diagramCache } from '../render/diagram-display';
import { fakeColouring } from '../render/fake-colour-worker';
import { setHighlightEnvironmentForTesting } from '../render/highlight-blocks';
import { renderMarkdown } from '../render/engine';
import { FifoCache } from '../render/fifo-cache';
import { tablePieces, wholeTable } from '../render/block-table';
import { writtenBlocks } from './written-blocks';
import { loadSanitizer } from '../render/sanitizer';
import type { MatchPainter } from './match-painter';
import { ReaderFind } from './reader-find.svelte';
import { htmlSearchedText, unsearched } from './searched-text';

// Code is coloured by a worker; here one on the test's own thread answers in its place.
beforeEach(() => setHighlightEnvironmentForTesting(fakeColouring().env));
afterEach(() => setHighlightEnvironmentForTesting(null));

/** The screen around the reader, recorded; the reader is its primary pane. */
class RecordingScreen implements ReaderScreen {
  reader: ReaderPane | null = null;
  editor: { flush(): void } | null = null;
  topLine = 0;
  readProgress = 0;
  unresolvedImages = 0;
  blocked = 0;
  jumps = 0;
  remoteAllowed: ReadonlySet<string> = new Set();
  toasts: { tone: ToastTone; message: string }[] = [];
  attachReader(pane: ReaderPane) {
    this.reader = pane;
  }
  detachReader(pane: ReaderPane) {
    if (this.reader === pane) this.reader = null;
  }
  primaryPane() {
    return this.reader;
  }
  flushEditor() {
    this.editor?.flush();
  }
  placing() {}
  readerMoved(line: number, progress?: number) {
    this.topLine = line;
    if (progress !== undefined) this.readProgress = progress;
  }
  jumping() {
    this.jumps += 1;
  }
  imagesUnresolved(count: number) {
    this.unresolvedImages = count;
  }
  remoteBlocked(count: number) {
    this.blocked = count;
  }
  allowRemote(key: string) {
    this.remoteAllowed = new Set([...this.remoteAllowed, key]);
  }
  toast(message: string, tone: ToastTone) {
    this.toasts.push({ tone, message });
  }
}

let ui: RecordingScreen;
let scroller: HTMLDivElement;
let article: HTMLElement;
let env: ReaderEnvironment;
let reader: ReaderController;
let detach: () => void;
let opened: [string, boolean][];
let external: string[];
let assets: Record<string, string>;
let clipboard: string[];
let clipboardRefuses: boolean;
let slices: (() => void)[];
let busy: boolean[];
let active: Document | null;

const ref: FileRef = { id: 'path:/docs/a.md', name: 'a.md', native: '/docs/a.md', writable: true };

beforeEach(() => {
  ui = new RecordingScreen();
  scroller = document.body.appendChild(document.createElement('div'));
  article = scroller.appendChild(document.createElement('article'));
  scroller.scrollTo = ((options: ScrollToOptions) => (scroller.scrollTop = options.top ?? 0)) as typeof scroller.scrollTo;
  opened = [];
  external = [];
  assets = {};
  clipboard = [];
  clipboardRefuses = false;
  slices = [];
  busy = [];
  active = null;
  env = {
    screen: ui,
    platform: {
      hasAssetAccess: (file) => file.native !== null,
      resolveAsset: async (_file, path) => assets[path] ?? null,
    },
    links: {
      openLinkedFile: (path, background) => opened.push([path, background]),
      openExternalLink: (url) => external.push(url),
    },
    documentOnScreen: vi.fn(),
    prefersReducedMotion: () => false,
    writeClipboard: async (text) => {
      if (clipboardRefuses) throw new Error('denied');
      clipboard.push(text);
    },
    nextSlice: () => new Promise<void>((resolve) => slices.push(resolve)),
    placing: (placing) => busy.push(placing),
    activeDocument: () => active,
    sliceChars: 2000,
  };
  reader = new ReaderController(scroller, article, env);
  detach = reader.attach();
});
afterEach(() => {
  detach();
  document.body.innerHTML = '';
  vi.useRealTimers();
});

/** Shows content rendered for the active document, as the view does once its render is in. */
function present(content: ReaderContent) {
  active = content.doc;
  reader.show(content);
}

function show(html: string, doc: Document | null = Document.fromText('a.md', ''), remoteImages = false, source = doc?.text ?? '') {
  present({ doc, source, result: { ...emptyRenderResult(), html, blocks: writtenBlocks(html) }, remoteImages });
}

function click(selector: string, init: MouseEventInit = {}): MouseEvent {
  const event = new MouseEvent('click', { bubbles: true, cancelable: true, ...init });
  article.querySelector(selector)!.dispatchEvent(event);
  return event;
}

const toastTexts = () => ui.toasts.map((toast) => `${toast.tone}: ${toast.message}`);

test('registers as the reader while attached', () => {
  expect(ui.reader).toBe(reader);
  expect(reader.element()).toBe(article);
  detach();
  expect(ui.reader).toBeNull();
  detach = () => {};
});

describe('in-document links', () => {
  const html =
    '<h2 id="h-getting-started">Getting started</h2><h2 id="plain">Plain</h2><p id="fn1">note</p>' +
    '<h2 id="h-tables--lists">Tables &amp; lists</h2>' +
    '<a href="#getting-started">slug</a><a href="#h-getting-started">id</a><a href="#plain">own id</a>' +
    '<a href="#Tables%20&amp;%20lists">text</a><a href="#fn1">note</a><a href="#nowhere">missing</a><a href="#%E0%A4">bad</a>';

  test.each([
    ['a heading’s slug', 'a[href="#getting-started"]', 'h-getting-started'],
    ['the full id', 'a[href="#h-getting-started"]', 'h-getting-started'],
    ['an id without the prefix', 'a[href="#plain"]', 'plain'],
    ['the heading’s text', 'a[href^="#Tables"]', 'h-tables--lists'],
    ['a footnote', 'a[href="#fn1"]', 'fn1'],
  ])('%s lands on its element, flashes it and leaves a place to come back to', (_name, selector, id) => {
    show(html);
    const event = click(selector);
    expect(event.defaultPrevented).toBe(true);
    expect(article.querySelector('.flash-target')?.id).toBe(id);
    expect(toastTexts()).toEqual([]);
    expect(ui.jumps).toBe(1);
  });

  test.each([
    ['a missing section', 'a[href="#nowhere"]'],
    ['an undecodable fragment', 'a[href="#%E0%A4"]'],
  ])('%s shows the information toast and leaves no place behind', (_name, selector) => {
    show(html);
    click(selector);
    expect(toastTexts()).toEqual(['info: That section doesn’t exist in this document.']);
    expect(ui.jumps).toBe(0);
  });

  test('the flash ends after 1300 ms', () => {
    vi.useFakeTimers();
    show(html);
    click('a[href="#plain"]');
    vi.advanceTimersByTime(1299);
    expect(article.querySelector('.flash-target')).not.toBeNull();
    vi.advanceTimersByTime(1);
    expect(article.querySelector('.flash-target')).toBeNull();
  });
});

describe('other links', () => {
  test.each([['https://example.com/x'], ['HTTP://example.com'], ['mailto:me@example.com'], ['tel:+123'], ['//example.com/x']])(
    '%s opens outside the application',
    (href) => {
      show(`<a href="${href}">link</a>`);
      expect(click('a').defaultPrevented).toBe(true);
      expect(external).toEqual([href]);
    },
  );

  test.each([
    ['a sibling document', 'next.md', {}, [['next.md', false]]],
    ['with Ctrl: in the background', 'sub/next.md?x=1#part', { ctrlKey: true }, [['sub/next.md', true]]],
    ['a JSON file', 'data.JSON', {}, [['data.JSON', false]]],
  ])('%s is opened as a linked file', (_name, href, init, expected) => {
    show(`<a href="${href}">link</a>`);
    click('a', init);
    expect(opened).toEqual(expected);
  });

  test('a picture file is not opened and says why', () => {
    show('<a href="pics/cat.png#x">cat</a>');
    expect(click('a').defaultPrevented).toBe(true);
    expect(opened).toEqual([]);
    expect(toastTexts()).toEqual(['info: Nivra opens Markdown, JSON, XML and log files, so “pics/cat.png” can’t be opened here.']);
  });
});

describe('task boxes', () => {
  test('a click toggles the task in the shown document without the default toggle', () => {
    const doc = Document.fromText('t.md', '# T\n\n- [ ] one');
    const flush = vi.fn();
    ui.editor = { flush };
    show('<ul><li><input type="checkbox" class="task-checkbox" data-task-line="2"> one</li></ul>', doc);
    const event = click('input');
    expect(event.defaultPrevented).toBe(true);
    expect(flush).toHaveBeenCalled();
    expect(doc.text).toBe('# T\n\n- [x] one');
    expect(doc.dirty).toBe(true);
  });

  test.each([
    ['a task typed above it moved it down', '# T\n\n- [ ] one', '# T\n\n- [ ] zero\n- [ ] one', 2, 'info'],
    ['the task is gone', '# T\n\n- [ ] one', '# T\n\nplain', 2, 'info'],
  ])('when %s before the render caught up, nothing else is ticked and the user is told', (_, shown, typed, line, tone) => {
    const doc = Document.fromText('t.md', shown);
    ui.editor = { flush: () => doc.setTextFromEditor(typed) };
    show(`<input type="checkbox" class="task-checkbox" data-task-line="${line}">`, doc, false, shown);
    click('input');
    expect(doc.text).toBe(typed);
    expect(toastTexts()).toEqual([`${tone}: The document changed before that task was shown again. Tick it once more.`]);
  });

  test('typing elsewhere that left the task’s line in place still ticks it', () => {
    const doc = Document.fromText('t.md', '- [ ] one\nend');
    ui.editor = { flush: () => doc.setTextFromEditor('- [ ] one\nend, longer') };
    show('<input type="checkbox" class="task-checkbox" data-task-line="0">', doc, false, '- [ ] one\nend');
    click('input');
    expect(doc.text).toBe('- [x] one\nend, longer');
  });

  test('a line that is no longer a task shows the error toast', () => {
    const doc = Document.fromText('t.md', 'plain');
    show('<input type="checkbox" class="task-checkbox" data-task-line="0">', doc);
    click('input');
    expect(doc.text).toBe('plain');
    expect(toastTexts()).toEqual(['error: That task couldn’t be updated.']);
  });
});

describe('content left from another document while the active one renders', () => {
  test.each([
    ['a task box', 'input'],
    ['a relative link', 'a[href="notes/next.md"]'],
    ['an in-document link', 'a[href="#h-tasks"]'],
  ])('%s does nothing', (_name, selector) => {
    const shown = Document.fromText('a.md', '# Tasks\n\n- [ ] one');
    show('<h1 id="h-tasks">Tasks</h1><input type="checkbox" class="task-checkbox" data-task-line="2"><a href="notes/next.md">next</a><a href="#h-tasks">up</a>', shown);
    active = Document.fromText('b.md', '- [ ] other');
    expect(click(selector).defaultPrevented).toBe(true);
    expect(shown.text).toBe('# Tasks\n\n- [ ] one');
    expect(active.text).toBe('- [ ] other');
    expect(opened).toEqual([]);
    expect(article.querySelector('.flash-target')).toBeNull();
    expect(toastTexts()).toEqual([]);
  });

  test('scrolling it moves neither document’s line nor the panes that follow the reader', async () => {
    const onScroll = vi.fn();
    env.onScroll = onScroll;
    const shown = Document.fromText('a.md', '# A');
    shown.topLine = 7;
    show('<h1 data-line="0">A</h1>', shown);
    active = Document.fromText('b.md', '# B');
    ui.topLine = 3;
    scroller.dispatchEvent(new Event('scroll'));
    await new Promise((resolve) => requestAnimationFrame(resolve));
    expect([shown.topLine, active.topLine, ui.topLine]).toEqual([7, 0, 3]);
    expect(onScroll).not.toHaveBeenCalled();
  });
});

describe('copy buttons', () => {
  const block = '<div class="code-block"><div class="code-toolbar"><button class="code-copy">Copy</button></div><pre><code>let x = 1;\n</code></pre></div>';

  test('copy the block’s code and read "Copied" for 1500 ms', async () => {
    vi.useFakeTimers();
    show(block);
    click('.code-copy');
    await vi.advanceTimersByTimeAsync(0);
    expect(clipboard).toEqual(['let x = 1;\n']);
    const button = article.querySelector('.code-copy')!;
    expect(button.textContent).toBe('Copied');
    await vi.advanceTimersByTimeAsync(1500);
    expect(button.textContent).toBe('Copy');
  });

  test('a refused clipboard shows the error toast and leaves the button', async () => {
    clipboardRefuses = true;
    show(block);
    click('.code-copy');
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(article.querySelector('.code-copy')!.textContent).toBe('Copy');
    expect(toastTexts()).toEqual(['error: Couldn’t copy to the clipboard.']);
  });
});

describe('context menu items', () => {
  const html =
    '<p id="text">text</p><a id="rel" href="../b.md#x">b</a><a id="web" href="https://example.com/">web</a>' +
    '<img id="pic" data-rel-src="pics/p.png" src="blob:nivra://app/1">';

  async function onFile(): Promise<void> {
    const doc = await Document.fromOpened({ ref, bytes: new Uint8Array(), version: null });
    show(html, doc);
  }

  function menuOn(selector: string) {
    const target = selector === 'outside' ? scroller : article.querySelector(selector)!;
    target.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true }));
  }

  test.each([
    ['#rel', 'copy-link-address', ['file:///b.md#x'], [], []],
    ['#web', 'copy-link-address', ['https://example.com/'], [], []],
    ['#pic', 'copy-image-address', ['file:///docs/pics/p.png'], [], []],
    ['#rel', 'open-link', [], [['../b.md', false]], []],
    ['#web', 'open-link', [], [], ['https://example.com/']],
    ['#text', 'copy-link-address', [], [], []],
    ['outside', 'open-link', [], [], []],
  ] as const)('on %s, %s', async (selector, action, copied, linked, left) => {
    await onFile();
    menuOn('#web');
    menuOn(selector);
    reader.menuAction(action);
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect([clipboard, opened, external]).toEqual([copied, linked, left]);
  });

  test('an item chosen after the document changed does nothing', async () => {
    await onFile();
    menuOn('#web');
    active = Document.fromText('other.md', '');
    reader.menuAction('open-link');
    expect(external).toEqual([]);
  });
});

describe('local images', () => {
  const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

  test('resolved images get their source, the others a placeholder, and the count is published', async () => {
    assets['img/ok.png'] = 'blob:ok';
    const doc = Document.fromText('a.md', '');
    Object.defineProperty(doc, 'ref', { value: ref });
    show('<p><img alt="ok" data-rel-src="img/ok.png"><img alt="Logo" data-rel-src="img/missing.png"><img alt="" data-rel-src="gone.png"></p>', doc);
    await settle();
    expect(article.querySelector('img')!.getAttribute('src')).toBe('blob:ok');
    const placeholders = [...article.querySelectorAll<HTMLElement>('.img-placeholder')];
    expect(placeholders.map((span) => [span.textContent, span.dataset.relSrc, span.dataset.alt, span.title])).toEqual([
      ['Image: Logo', 'img/missing.png', 'Logo', 'img/missing.png'],
      ['Image: gone.png', 'gone.png', '', 'gone.png'],
    ]);
    expect(ui.unresolvedImages).toBe(2);
  });

  test('media held back from the internet are not counted as missing images', async () => {
    show('<p><img alt="Chart" data-remote-src="https://cdn.example.com/c.png"></p>');
    await settle();
    expect(ui.blocked).toBe(1);
    expect(ui.unresolvedImages).toBe(0);
  });

  test('a document without a file resolves nothing', async () => {
    assets['x.png'] = 'blob:x';
    show('<img alt="x" data-rel-src="x.png">');
    await settle();
    expect(article.querySelector('img')).toBeNull();
    expect(ui.unresolvedImages).toBe(1);
  });

  test('a newer pass wins over a slow older one', async () => {
    let answer!: (url: string | null) => void;
    env.platform.resolveAsset = () => new Promise((resolve) => (answer = resolve));
    const doc = Document.fromText('a.md', '');
    Object.defineProperty(doc, 'ref', { value: ref });
    show('<img alt="old" data-rel-src="old.png">', doc);
    const first = answer;
    show('<p>no images</p>', doc);
    first('blob:old');
    await settle();
    expect(article.innerHTML).toBe('<p>no images</p>');
    expect(ui.unresolvedImages).toBe(0);
  });
});

describe('remote media and showing', () => {
  const remote = '<p><img alt="Chart" data-remote-src="https://cdn.example.com/c.png"></p>';

  test('the gate runs again when allowed, without placing the HTML again', () => {
    const doc = Document.fromText('a.md', '');
    const result = { ...emptyRenderResult(), html: remote };
    present({ doc, source: doc.text, result, remoteImages: false });
    expect(ui.blocked).toBe(1);
    expect(article.querySelector('.remote-placeholder')?.textContent).toBe('Image from the internet: Chart');
    const image = article.querySelector('img');
    ui.allowRemote(doc.id);
    present({ doc, source: doc.text, result, remoteImages: false });
    expect(article.querySelector('img')).toBe(image);
    expect(image?.getAttribute('src')).toBe('https://cdn.example.com/c.png');
    expect(ui.blocked).toBe(0);
    expect(article.querySelector('.remote-placeholder')).toBeNull();
  });

  test('the setting shows remote media in every document', () => {
    show(remote, Document.fromText('a.md', ''), true);
    expect(ui.blocked).toBe(0);
  });

  test('content on screen is reported only for a document with HTML', () => {
    show('', Document.fromText('a.md', ''));
    show('  ', Document.fromText('b.md', ''));
    show('<p>x</p>', null);
    expect(env.documentOnScreen).not.toHaveBeenCalled();
    show('<p>x</p>');
    expect(env.documentOnScreen).toHaveBeenCalledOnce();
  });

  test('another document restores its own line; the same document keeps its place', () => {
    const doc = Document.fromText('a.md', '');
    doc.topLine = 12;
    ui.topLine = 3;
    show('<p>a</p>', doc);
    expect(ui.topLine).toBe(12);
    ui.topLine = 5;
    show('<p>b</p>', doc);
    expect(ui.topLine).toBe(5);
  });
});

describe('a new render of the shown document', () => {
  const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
  const code = '<div class="code-block" data-line="2"><pre><code class="language-zz">x</code></pre></div>\n';
  const missing = '<p data-line="6"><img alt="Logo" data-rel-src="missing.png"></p>\n';

  function showText(doc: Document, html: string, lineCount: number) {
    present({ doc, source: doc.text, result: { ...emptyRenderResult(), html, lineCount, blocks: writtenBlocks(html) }, remoteImages: false });
  }

  test('keeps the blocks that did not change as they were finished, moving their lines', () => {
    const doc = Document.fromText('a.md', '');
    showText(doc, `<p data-line="0">a</p>\n${code}`, 5);
    const kept = article.querySelector('.code-block');
    kept!.querySelector('code')!.dataset.hl = '1';
    showText(doc, `<p data-line="0">a</p>\n<p data-line="1">b</p>\n${code.replace('"2"', '"3"')}`, 6);
    expect(article.querySelector('.code-block')).toBe(kept);
    expect(kept!.querySelector('code')!.dataset.hl).toBe('1');
    expect(kept!.getAttribute('data-line')).toBe('3');
    expect(article.querySelectorAll('p')).toHaveLength(2);
  });

  test('still counts the missing images of kept blocks', async () => {
    const doc = Document.fromText('a.md', '');
    showText(doc, `<p data-line="0">a</p>\n${missing}`, 7);
    await settle();
    expect(ui.unresolvedImages).toBe(1);
    showText(doc, `<p data-line="0">ab</p>\n${missing}`, 7);
    await settle();
    expect(article.querySelector('.img-placeholder')?.textContent).toBe('Image: Logo');
    expect(ui.unresolvedImages).toBe(1);
  });

  test('images standing alone, once their placeholders are in, stay in step with the blocks through edits before them', async () => {
    const doc = Document.fromText('a.md', '');
    Object.defineProperty(doc, 'ref', { value: ref });
    const alone = '<img alt="Logo" data-rel-src="missing.png">\n<img alt="Chart" data-remote-src="https://cdn.example.com/c.png">\n';
    const render = (words: string, end: number) => `<p data-line="0">${words}</p>\n${alone}<p data-line="${end}">End.</p>\n`;
    const edits: [string, number, number][] = [
      ['a', 6, 7],
      ['ab', 6, 7],
      ['ab\nc', 7, 8],
      ['abc', 6, 7],
      ['abcd', 6, 7],
    ];
    for (const [words, end, lineCount] of edits) {
      showText(doc, render(words, end), lineCount);
      await settle();
    }
    const edited = article.innerHTML;
    const fresh = Document.fromText('b.md', '');
    Object.defineProperty(fresh, 'ref', { value: ref });
    showText(fresh, render('abcd', 6), 7);
    await settle();
    expect(edited).toBe(article.innerHTML);
    expect(article.querySelectorAll('.img-placeholder')).toHaveLength(2);
    expect(ui.blocked).toBe(1);
    ui.allowRemote(ref.id);
    showText(fresh, render('abcde', 6), 7);
    showText(fresh, render('abcdef', 6), 7);
    expect(article.querySelectorAll('.remote-placeholder')).toHaveLength(0);
    expect(article.querySelectorAll('p')[0].textContent).toBe('abcdef');
    showText(fresh, '<p data-line="0">Only words.</p>\n', 1);
    expect(article.innerHTML).toBe('<p data-line="0">Only words.</p>\n');
  });

  test('another document with the same HTML gets blocks of its own', () => {
    showText(Document.fromText('a.md', ''), `<p data-line="0">a</p>\n${code}`, 5);
    const first = article.querySelector('p');
    showText(Document.fromText('b.md', ''), `<p data-line="0">a</p>\n${code}`, 5);
    expect(article.querySelector('p')).not.toBe(first);
  });
});

describe('a view that scrolls by whole pixels', () => {
  afterEach(() => {
    vi.restoreAllMocks();
  });

  test('reads back the line it was scrolled to, not the one at the pixel the view cut it to', () => {
    // Like the web view, the scroller drops the fraction of any position it is given.
    let top = 0;
    Object.defineProperty(scroller, 'scrollTop', { get: () => top, set: (value: number) => (top = Math.trunc(value)) });
    article.innerHTML = '<p data-line="0" data-top="0">a</p><p data-line="10" data-top="100">b</p><p data-line="20" data-top="250">c</p>';
    vi.spyOn(Element.prototype, 'getClientRects').mockReturnValue([{}] as unknown as DOMRectList);
    vi.spyOn(Element.prototype, 'getBoundingClientRect').mockImplementation(function (this: Element) {
      const y = this === scroller ? 0 : Number(this.getAttribute('data-top') ?? 0) - top;
      return { top: y, bottom: y + 10, left: 0, right: 0, width: 0, height: 10, x: 0, y } as DOMRect;
    });
    for (const line of [3.33, 12.345, 7]) {
      reader.scrollToLine(line);
      expect(Number.isInteger(scroller.scrollTop)).toBe(true);
      expect(reader.topLine()).toBeCloseTo(line, 9);
    }
    // Once the view is scrolled anywhere else, it is read where it stands.
    scroller.scrollTop = 50;
    expect(reader.topLine()).toBeCloseTo(7.4, 9);
  });
});

test('progress is 0 when nothing scrolls', () => {
  expect(reader.progress()).toBe(0);
});

describe('a long render', () => {
  // Well over one slice of HTML, one paragraph per source line.
  const paragraphs = (count: number, word = 'Words') =>
    Array.from({ length: count }, (_, line) => `<p data-line="${line}">${word} of line ${line}, long enough to fill the slice sooner.</p>\n`).join('');
  const long = paragraphs(200);
  const remote = '<p data-line="200"><img alt="Chart" data-remote-src="https://cdn.example.com/c.png"></p>\n';

  /** Lets the slices waiting for their task run, until none is left. */
  async function placeSlices(): Promise<number> {
    let count = 0;
    for (let next = slices.shift(); next; next = slices.shift()) {
      next();
      count += 1;
      await Promise.resolve();
    }
    return count;
  }

  function showLong(doc: Document, html: string, lineCount = 201) {
    present({ doc, source: doc.text, result: { ...emptyRenderResult(), html, lineCount, blocks: writtenBlocks(html) }, remoteImages: false });
  }

  test('is placed over several tasks, busy until the last slice, and finished then', async () => {
    showLong(Document.fromText('a.md', ''), long + remote);
    expect(busy).toEqual([true]);
    expect(article.children.length).toBeGreaterThan(0);
    expect(article.children.length).toBeLessThan(201);
    expect(ui.blocked).toBe(0);
    expect(await placeSlices()).toBeGreaterThan(1);
    expect(busy).toEqual([true, false]);
    expect([...article.children].map((element) => element.getAttribute('data-line'))).toEqual(Array.from({ length: 201 }, (_, line) => String(line)));
    expect(ui.blocked).toBe(1);
  });

  test('cut short by a newer render of the same document, ends as that render and finishes what both placed', async () => {
    const doc = Document.fromText('a.md', '');
    showLong(doc, remote + long);
    await Promise.resolve(slices.shift()?.());
    const newer = remote + long.replace('Words of line 199', 'Changed line 199');
    showLong(doc, newer);
    await placeSlices();
    expect(busy.at(-1)).toBe(false);
    expect(article.querySelectorAll('p')).toHaveLength(201);
    expect(article.lastElementChild?.textContent).toContain('Changed line 199');
    // The image came with the first, cut placement and was kept: the finishing pass still gated it.
    expect(article.querySelector('.remote-placeholder')).not.toBeNull();
    expect(ui.blocked).toBe(1);
  });

  test('another document shown midway stops the placement', async () => {
    showLong(Document.fromText('a.md', ''), long);
    show('<p>b</p>', Document.fromText('b.md', ''));
    await placeSlices();
    expect(article.innerHTML).toBe('<p>b</p>');
    expect(busy).toEqual([true, false]);
  });

  test('goes to the stored line once the slices reach it, and scrolling meanwhile does not change that line', async () => {
    const doc = Document.fromText('a.md', '');
    doc.topLine = 150;
    ui.topLine = 0;
    showLong(doc, long);
    scroller.dispatchEvent(new Event('scroll'));
    await new Promise((resolve) => requestAnimationFrame(resolve));
    expect(doc.topLine).toBe(150);
    expect(ui.topLine).toBe(0);
    while (ui.topLine === 0 && slices.length > 0) {
      slices.shift()!();
      await Promise.resolve();
    }
    expect(ui.topLine).toBe(150);
    expect(Number(article.lastElementChild?.getAttribute('data-line'))).toBeGreaterThan(150);
    expect(slices).toHaveLength(1);
  });
});

describe('a document longer than the screens placed around the view', () => {
  const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
  const filler = Array.from(
    { length: 3000 },
    (_, line) => `<p data-line="${line}">Words of line ${line}, enough of them to make the document longer than one placement.</p>\n`,
  ).join('');
  const media =
    '<p data-line="3000"><img alt="Chart" data-remote-src="https://cdn.example.com/c.png"><img alt="Logo" data-rel-src="missing.png"><img alt="ok" data-rel-src="ok.png"><img alt="Logo again" data-rel-src="missing.png"></p>\n';

  beforeEach(() => {
    Object.defineProperty(scroller, 'clientHeight', { configurable: true, value: 600 });
    assets['ok.png'] = 'blob:ok';
  });

  test.each([
    ['held back', false, 1],
    ['allowed', true, 0],
  ])('counts the missing images and the remote media %s in blocks not placed', async (_, remoteImages, blocked) => {
    const doc = Document.fromText('a.md', '');
    Object.defineProperty(doc, 'ref', { value: ref });
    present({ doc, source: doc.text, result: { ...emptyRenderResult(), html: filler + media, lineCount: 3001, blocks: writtenBlocks(filler + media) }, remoteImages });
    await settle();
    expect(article.querySelector('[data-line="3000"]')).toBeNull();
    expect(article.querySelector('[data-line="0"]')).not.toBeNull();
    expect(ui.blocked).toBe(blocked);
    expect(ui.unresolvedImages).toBe(2);
  });
});

describe('blocks another program changed', () => {
  const bytes = (text: string) => new TextEncoder().encode(text);
  const marked = () => [...article.querySelectorAll('.changed-on-disk')].map((block) => block.textContent);

  test.each([
    ['a newer version of the file taken in place', true, false, ['two!', 'new'], ['info: 2 changes in “a.md”.']],
    ['a newer version of a followed file', true, true, ['two!', 'new'], []],
    ['a new text from anywhere else', false, false, [], []],
  ])('%s marks the changed blocks for a while', async (_, inPlace, following, expected, toasts) => {
    vi.useFakeTimers();
    const doc = await Document.fromOpened({ ref, bytes: bytes('one'), version: { modified: 1, size: 0, identity: null } });
    doc.following = following;
    show('<p>one</p><p>two</p><p>three</p>', doc);
    if (inPlace) doc.load({ ref, bytes: bytes('two'), version: { modified: 2, size: 0, identity: null } }, { preserveScroll: true });
    else doc.replaceText('two');
    show('<p>one</p><p>two!</p><p>new</p><p>three</p>', doc);
    expect(marked()).toEqual(expected);
    expect(toastTexts()).toEqual(toasts);
    vi.advanceTimersByTime(4000);
    expect(marked()).toEqual([]);
  });
});

describe('find over the blocks, placed or not', () => {
  const markdown = (text: string) => renderMarkdown(text, { boldAsHeadings: false, math: false });
  // Enough paragraphs that the last block stays unplaced until find asks for it.
  const filler = Array.from({ length: 400 }, (_, line) => `Words of line ${line}, ${'enough of them to make the document longer than one placement. '.repeat(10)}`).join(
    '\n\n',
  );
  // What drawing adds to the page: a style sheet and labels.
  const drawnSvg = (label: string) => `<svg><style>.${label} { fill: red; }</style><g><text>${label}</text></g></svg>`;

  class Painter implements MatchPainter {
    all: string[] = [];
    current: string | null = null;
    paint(all: readonly Range[], current: Range | null): void {
      this.all = all.map(String);
      this.current = current ? String(current) : null;
    }
    clear(): void {
      this.all = [];
      this.current = null;
    }
  }

  async function placeSlices(): Promise<void> {
    for (let next = slices.shift(); next; next = slices.shift()) {
      next();
      await Promise.resolve();
    }
  }

  // Code coloured, diagrams drawn and pictures resolved or stood in for.
  async function finished(): Promise<void> {
    await placeSlices();
    await vi.waitFor(() => expect(article.querySelector('.code-block pre > code[class*="language-"]:not([data-hl]), img[data-rel-src]:not([src])')).toBeNull());
  }

  function showRendered(html: string, diagrams: ReaderContent['diagrams']) {
    const doc = Document.fromText('a.md', '');
    present({
      doc,
      source: doc.text,
      result: { ...markdown(''), html, blocks: writtenBlocks(html), hasCode: html.includes('code-block'), hasMermaid: html.includes('mermaid-block') },
      remoteImages: false,
      diagrams,
    });
  }

  beforeAll(() => loadSanitizer());
  beforeEach(() => {
    Object.defineProperty(scroller, 'clientHeight', { configurable: true, value: 600 });
    diagramCache.clear();
  });

  const picture = (url: string) => `![a picture](${url}) the quetzal is here.`;
  const code = '```python\nquetzal = 1\n```';
  const diagram = '```mermaid\ngraph TD\n  quetzal --> nest\n```';

  // Without layout the reader cannot reveal a block far down; placing the whole document
  // stands in for it, after find has read the block's text from its HTML.
  describe.each([
    ['placed from the start', '', false],
    ['placed after find read it', `${filler}\n\n`, true],
  ])('a block %s', (_name, before, placeLater) => {
    test.each([
      { name: 'after a picture held back from the internet', text: picture('https://example.com/p.png'), query: 'quetzal', counter: '1 of 1', current: 'quetzal' },
      { name: 'after a picture not found beside the document', text: picture('missing.png'), query: 'quetzal', counter: '1 of 1', current: 'quetzal' },
      { name: 'in a code block', text: code, query: 'quetzal', counter: '1 of 1', current: 'quetzal' },
      { name: 'in a code block’s language label', text: code, query: 'python', counter: 'No matches', current: null },
      { name: 'in a code block’s Copy button', text: code, query: 'copy', counter: 'No matches', current: null },
      { name: 'in a drawn diagram', text: diagram, query: 'quetzal', counter: 'No matches', current: null },
      { name: 'in a diagram shown as its source', text: diagram, query: 'quetzal', counter: '1 of 1', current: 'quetzal', diagramsOff: true },
    ])('is found $name as it is shown', async ({ text, query, counter, current, diagramsOff }) => {
      const theme = diagramsOff ? null : 'light';
      diagramCache.set(FifoCache.key('light', 'graph TD\n  quetzal --> nest\n'), drawnSvg('quetzal'));
      const html = markdown(before + text).html;
      showRendered(html, theme);
      await placeSlices();
      const painter = new Painter();
      const find = new ReaderFind({
        now: () => 0,
        pause: () => Promise.resolve(),
        painter,
        reveal: () => {},
        later: (_ms, run) => (queueMicrotask(run), () => {}),
        locale: 'en',
      });
      find.setSource(reader.blocks());
      find.show();
      find.search(query, true);
      await vi.waitFor(() => expect(find.running).toBe(false));
      expect(find.counter).toBe(counter);
      if (placeLater) {
        expect(article.innerHTML).not.toContain('quetzal');
        reader.placeAll();
      }
      // What finishing does once the block is placed changes nothing find shows.
      await finished();
      find.show();
      expect(painter.current).toBe(current);
      expect(painter.all).toEqual(current === null ? [] : [current]);
    });
  });
});

describe('the text find reads from a block’s HTML', () => {
  const words = fc.constantFrom('alpha', 'Beta', 'gamma', 'déjà', 'a&b', '1 < 2', '"quoted"');
  const phrase = fc.array(words, { minLength: 1, maxLength: 4 }).map((chosen) => chosen.join(' '));
  const inline = fc.oneof(
    phrase,
    phrase.map((text) => `**${text}**`),
    phrase.map((text) => `\`${text}\``),
    phrase.map((text) => `[${text}](other.md)`),
    phrase.map((text) => `![${text}](https://example.com/p.png)`),
    phrase.map((text) => `![${text}](missing.png)`),
    fc.constant('<span hidden>unseen</span>'),
    fc.constant('<video src="https://example.com/v.mp4">unseen</video>'),
    fc.constant('<audio src="clip.mp3">unseen</audio>'),
  );
  const paragraph = fc.array(inline, { minLength: 1, maxLength: 5 }).map((parts) => parts.join(' '));
  const lines = fc.array(phrase, { minLength: 1, maxLength: 3 }).map((chosen) => chosen.join('\n'));
  const block = fc.oneof(
    paragraph,
    paragraph.map((text) => `## ${text}`),
    fc.array(paragraph, { minLength: 1, maxLength: 3 }).map((items) => items.map((item) => `- ${item}`).join('\n')),
    paragraph.map((text) => `> ${text}`),
    fc.tuple(phrase, phrase).map(([head, cell]) => `| ${head} | x |\n|---|---|\n| ${cell} | y |`),
    fc.tuple(fc.constantFrom('python', 'js', 'brainfuck', ''), lines).map(([language, code]) => `\`\`\`${language}\n${code}\n\`\`\``),
    lines.map((source) => `\`\`\`mermaid\ngraph TD\n  zeta --> ${source.split('\n')[0].replace(/\W+/g, '_')}\n\`\`\``),
    fc.constant('<p hidden>unseen</p>'),
  );
  const documents = fc.array(block, { minLength: 1, maxLength: 8 }).map((blocks) => blocks.join('\n\n'));

  beforeAll(() => loadSanitizer());

  test('is the text of the block placed and finished, leaving out what the reader adds or hides', async () => {
    await checkAsyncProperty(
      fc.asyncProperty(documents, fc.boolean(), async (text, drawn) => {
        const rendered = renderMarkdown(text, { boldAsHeadings: false, math: false });
        const { html } = rendered;
        const skip = unsearched(drawn);
        const fromHtml = tablePieces(html, rendered.blocks ?? wholeTable(html)).map((piece) => htmlSearchedText(piece, skip, document));
        const template = document.createElement('template');
        template.innerHTML = html;
        for (const source of template.content.querySelectorAll('.mermaid-source')) {
          diagramCache.set(FifoCache.key('light', source.textContent ?? ''), '<svg><style>.drawn { fill: red; }</style><text>drawn</text></svg>');
        }
        const doc = Document.fromText('a.md', '');
        const result = { ...emptyRenderResult(), html, blocks: rendered.blocks, hasCode: html.includes('code-block'), hasMermaid: html.includes('mermaid-block') };
        present({ doc, source: text, result, remoteImages: false, diagrams: drawn ? 'light' : null });
        for (let next = slices.shift(); next; next = slices.shift()) next();
        await vi.waitFor(() => expect(article.querySelector('.code-block pre > code[class*="language-"]:not([data-hl]), img[data-rel-src]:not([src])')).toBeNull());
        if (drawn) expect(article.querySelectorAll('.mermaid-diagram')).toHaveLength(template.content.querySelectorAll('.mermaid-block').length);
        const source = reader.blocks();
        const placed = Array.from({ length: source.blockCount }, (_, index) => source.blockText(index));
        const highlighted = Array.from({ length: source.blockCount }, (_, index) =>
          source.textNodes(source.placedNodes(index) ?? []).reduce((joined, node) => joined + node.data, ''),
        );
        expect(placed).toEqual(fromHtml);
        expect(highlighted).toEqual(fromHtml);
        const all = fromHtml.join('\n');
        for (const shownNowhere of ['unseen', 'drawn', 'Copy', 'Image', 'python', 'brainfuck']) expect(all).not.toContain(shownNowhere);
        expect(all.includes('zeta')).toBe(!drawn && text.includes('zeta'));
      }),
      60,
    );
  });
});
