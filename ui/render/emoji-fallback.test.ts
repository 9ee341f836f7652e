import { describe, expect, it } from 'vitest';
import { emojiCheck, showUndrawableEmoji, type GlyphPicture } from './emoji-fallback';

// A drawer over a made-up set of fonts: what they hold draws as its own picture, the rest
// as the blank every missing glyph draws as.
function fakeDrawer(fonts: readonly string[]) {
  const asked: string[] = [];
  const blank: GlyphPicture = { width: 6, pixels: [0, 0, 0, 0] };
  const draw = (text: string): GlyphPicture => {
    asked.push(text);
    return fonts.includes(text) ? { width: 25, pixels: [...text].map((c) => c.codePointAt(0)! % 256) } : blank;
  };
  return { draw, asked };
}

describe('telling which emoji the fonts can draw', () => {
  it.each([
    ['an emoji a font holds', ['🎉'], '🎉', true],
    ['an emoji no font holds', ['☀'], '🎉', false],
    ['a sign an ordinary font holds', ['☀'], '☀', true],
  ])('%s', (_, fonts, emoji, drawable) => {
    expect(emojiCheck(fakeDrawer(fonts).draw)(emoji)).toBe(drawable);
  });

  it('draws each emoji once, and the missing glyph once, however often it is asked', () => {
    const { draw, asked } = fakeDrawer(['🎉']);
    const canDraw = emojiCheck(draw);
    for (const emoji of ['🎉', '✨', '🎉', '✨', '🎉']) canDraw(emoji);
    expect(asked).toEqual(['\uFFFF', '🎉', '✨']);
  });

  it('takes a picture of the same width but other pixels for a drawn one', () => {
    const canDraw = emojiCheck((text) => ({ width: 6, pixels: text === '🎉' ? [9] : [0] }));
    expect(canDraw('🎉')).toBe(true);
  });

  it('leaves every emoji as written where nothing can draw', () => {
    expect(emojiCheck(() => null)('🎉')).toBe(true);
  });
});

describe('showing short codes', () => {
  function block(html: string): HTMLElement {
    const root = document.createElement('div');
    root.innerHTML = html;
    return root;
  }
  const onlySun = (emoji: string) => emoji === '☀️';

  it('puts the short code in place of an emoji that cannot be drawn and keeps the others', () => {
    const root = block('<p>Emoji: <span class="emoji" data-short-code=":tada:">🎉</span> and <span class="emoji" data-short-code=":sunny:">☀️</span></p>');
    showUndrawableEmoji(root, onlySun);
    expect(root.textContent).toBe('Emoji: :tada: and ☀️');
  });

  it('leaves alone what a document writes without a short code, and a block seen before', () => {
    const root = block('<p><span class="emoji">🎉</span> <span class="emoji" data-short-code=":tada:">🎉</span></p>');
    const asked: string[] = [];
    const never = (emoji: string) => (asked.push(emoji), false);
    showUndrawableEmoji(root, never);
    showUndrawableEmoji(root, never);
    expect(root.textContent).toBe('🎉 :tada:');
    expect(asked).toEqual(['🎉']);
  });
});
