import { EditorView, type BlockInfo } from '@codemirror/view';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { scrollToLine, topLine } from './line-scroll';

const LINE = 20;
let view: EditorView;

const blockInfo = (from: number, length: number, top: number, height: number) => ({ from, length, to: from + length, top, height, bottom: top + height }) as BlockInfo;

// jsdom lays nothing out, so the geometry is given: ten lines of 20 px, the document
// starting `padding` px below the scroller's top edge when not scrolled.
function layout(scrolled: number, padding = 30) {
  const scrollerTop = 100;
  vi.spyOn(view.scrollDOM, 'getBoundingClientRect').mockReturnValue({ top: scrollerTop } as DOMRect);
  vi.spyOn(view, 'documentTop', 'get').mockReturnValue(scrollerTop + padding - scrolled);
  view.scrollDOM.scrollTop = scrolled;
  const block = (index: number) => {
    const line = view.state.doc.line(index + 1);
    return blockInfo(line.from, line.length, index * LINE, LINE);
  };
  vi.spyOn(view, 'lineBlockAtHeight').mockImplementation((height) => block(Math.min(9, Math.floor(height / LINE))));
  vi.spyOn(view, 'lineBlockAt').mockImplementation((pos) => block(view.state.doc.lineAt(pos).number - 1));
}

beforeEach(() => {
  const doc = Array.from({ length: 10 }, (_, i) => `line ${i + 1}`).join('\n');
  view = new EditorView({ doc, parent: document.body });
});
afterEach(() => {
  view.destroy();
  vi.restoreAllMocks();
});

describe('topLine', () => {
  test.each([
    ['not scrolled: the padding above the text still counts as line 1', 0, 0],
    ['scrolled into the padding', 20, 0],
    ['line 1 at the very top', 30, 0],
    ['halfway down the third line', 30 + 2.5 * LINE, 2.5],
    ['the last line', 30 + 9 * LINE, 9],
  ])('%s', (_name, scrolled, expected) => {
    layout(scrolled);
    expect(topLine(view)).toBeCloseTo(expected);
  });

  test('a block without height counts as its start', () => {
    layout(80);
    vi.spyOn(view, 'lineBlockAtHeight').mockReturnValue(blockInfo(0, 6, 0, 0));
    expect(topLine(view)).toBe(0);
  });
});

describe('scrollToLine', () => {
  function scrolls(line: number, options?: { smooth?: boolean; focus?: boolean }, padding?: number) {
    layout(0, padding);
    const scrollTo = vi.fn();
    view.scrollDOM.scrollTo = scrollTo as typeof view.scrollDOM.scrollTo;
    const dispatch = vi.spyOn(view, 'dispatch');
    scrollToLine(view, line, options);
    return { scrollTo, dispatch };
  }

  // The editor itself scrolls, after laying the line out: estimated heights of lines it
  // has not measured would otherwise put a far target hundreds of pixels off.
  test.each([
    ['a whole line', 3, 4, 0],
    ['past the end', 40, 10, 0],
    ['before the start', -2, 1, 0],
    ['not a number', Number.NaN, 1, 0],
    ['a fractional line, its scrolled-out part above the edge', 2.5, 3, -0.5 * LINE],
  ])('%s is brought to the top by the editor', (_name, line, target, yMargin) => {
    const { scrollTo, dispatch } = scrolls(line);
    expect(scrollTo).not.toHaveBeenCalled();
    const { effects } = dispatch.mock.calls[0][0] as { effects: { value: object } };
    const start = view.state.doc.line(target).from;
    expect(effects.value).toMatchObject({ range: { head: start }, y: 'start', yMargin });
  });

  test.each([
    ['smoothly, 16 px above the line', 2, { smooth: true }, 30 + 2 * LINE - 16, 'smooth'],
    ['smoothly to the first line', 0, { smooth: true }, 30 - 16, 'smooth'],
    ['never above the top', 0, { smooth: true }, 0, 'smooth', 5],
  ])('%s', (_name, line, options, top, behavior, padding?: number) => {
    const { scrollTo } = scrolls(line, options, padding);
    expect(scrollTo).toHaveBeenCalledWith({ top, behavior });
  });

  test.each([
    ['a whole line whose text sits 2 px below its box', 3, 30 + 3 * LINE + 2, -2],
    ['a fractional line', 2.5, 30 + 2.5 * LINE - 3, 3],
    ['a line already in place', 3, 30 + 3 * LINE, 0],
  ])('once laid out, %s is put with its box at the edge', (_name, line, landed, correction) => {
    let frame: FrameRequestCallback = () => undefined;
    vi.stubGlobal('requestAnimationFrame', (callback: FrameRequestCallback) => ((frame = callback), 1));
    scrolls(line);
    vi.unstubAllGlobals();
    layout(landed);
    frame(0);
    expect(view.scrollDOM.scrollTop).toBeCloseTo(landed + correction);
  });

  test('reduced motion jumps instead of gliding', () => {
    vi.stubGlobal('matchMedia', (query: string) => ({ matches: query.includes('reduced-motion') }));
    const { scrollTo } = scrolls(1, { smooth: true });
    vi.unstubAllGlobals();
    expect(scrollTo).toHaveBeenCalledWith({ top: 30 + LINE - 16, behavior: 'auto' });
  });

  test('with focus the cursor goes to the start of the line first', () => {
    const focus = vi.spyOn(view, 'focus');
    scrolls(4.5, { focus: true });
    expect(view.state.selection.main.head).toBe(view.state.doc.line(5).from);
    expect(focus).toHaveBeenCalled();
  });
});
