/**
 * Emoji the system's fonts cannot draw show as their short codes (":tada:"), so a machine
 * without a colour emoji font shows what was written instead of an empty gap. The engine
 * draws such an emoji as nothing, exactly as it draws a code point no font has; comparing
 * the two on a canvas tells them apart. Each emoji is asked once per page and remembered.
 */

/** What a glyph looks like when drawn: its advance and its pixels. */
export interface GlyphPicture {
  width: number;
  pixels: ArrayLike<number>;
}

/** Draws a text the way the page would and answers its picture; null where nothing can draw. */
export type GlyphDrawer = (text: string) => GlyphPicture | null;

// A noncharacter: no font maps it, so it draws as every missing glyph does.
const MISSING = '\uFFFF';

function samePicture(a: GlyphPicture, b: GlyphPicture): boolean {
  if (a.width !== b.width || a.pixels.length !== b.pixels.length) return false;
  for (let i = 0; i < a.pixels.length; i++) if (a.pixels[i] !== b.pixels[i]) return false;
  return true;
}

/** Answers whether an emoji can be drawn, asking `draw` at most once for each emoji and once for the missing glyph. */
export function emojiCheck(draw: GlyphDrawer): (emoji: string) => boolean {
  const known = new Map<string, boolean>();
  let missing: GlyphPicture | null | undefined;
  return (emoji) => {
    let drawable = known.get(emoji);
    if (drawable === undefined) {
      missing ??= draw(MISSING);
      const picture = missing && draw(emoji);
      // Without a canvas nothing can be told: the emoji stays as written.
      drawable = !missing || !picture || !samePicture(picture, missing);
      known.set(emoji, drawable);
    }
    return drawable;
  };
}

const PROBE_WIDTH = 48;
const PROBE_HEIGHT = 32;

/** Draws on a small canvas of this page in the page's sans-serif stack. */
function canvasDrawer(): GlyphDrawer {
  let context: CanvasRenderingContext2D | null | undefined;
  return (text) => {
    if (context === undefined) {
      const canvas = document.createElement('canvas');
      canvas.width = PROBE_WIDTH;
      canvas.height = PROBE_HEIGHT;
      context = canvas.getContext('2d', { willReadFrequently: true });
      if (context) {
        const stack = getComputedStyle(document.documentElement).getPropertyValue('--font-sans').trim() || 'sans-serif';
        context.font = `20px ${stack}`;
        context.textBaseline = 'alphabetic';
      }
    }
    if (!context) return null;
    context.clearRect(0, 0, PROBE_WIDTH, PROBE_HEIGHT);
    context.fillText(text, 4, 24);
    return { width: context.measureText(text).width, pixels: context.getImageData(0, 0, PROBE_WIDTH, PROBE_HEIGHT).data };
  };
}

let pageCheck: ((emoji: string) => boolean) | null = null;

/** Whether this page's fonts can draw `emoji`; asked of a canvas once per emoji. */
export function pageCanDraw(emoji: string): boolean {
  pageCheck ??= emojiCheck(canvasDrawer());
  return pageCheck(emoji);
}

/** Puts the short code in place of every emoji inside `root` that `canDraw` says cannot be drawn. */
export function showUndrawableEmoji(root: Element, canDraw: (emoji: string) => boolean = pageCanDraw): void {
  for (const element of root.querySelectorAll<HTMLElement>('.emoji[data-short-code]')) {
    const code = element.dataset.shortCode ?? '';
    const emoji = element.textContent ?? '';
    if (emoji !== code && !canDraw(emoji)) element.textContent = code;
  }
}
