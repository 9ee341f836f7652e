import { describe, expect, test } from 'vitest';
import { atScrollEnd, followJump, headingJump, sectionLine, type ScrollBox } from './section-line';

// A changelog whose last two sections are short: scrolled to its end, the view's top is in
// "Version 3.0" (line 40 at the reading mark) and the bottom past "Version 1.0" (line 90).
const box = (scrollTop: number): ScrollBox => ({ scrollTop, clientHeight: 800, scrollHeight: 3000 });
const END = 2200;
const bottom = () => 90;

describe('sectionLine', () => {
  test.each([
    ['scrolled part way, the reading line', box(1000), 40],
    ['within a pixel of the end, the line at the bottom of the view', box(END - 0.5), 90],
    ['at the end, the line at the bottom of the view', box(END), 90],
    ['a view that does not scroll, the reading line', { scrollTop: 0, clientHeight: 800, scrollHeight: 800 }, 40],
  ])('%s', (_name, view, expected) => {
    expect(sectionLine(view, null, 40, bottom)).toBe(expected);
  });

  test('a jump to a heading that can’t reach the reading mark keeps that heading once the view is there', () => {
    // "Version 2.0" on line 70 starts 400 px above the end: the view stops at the end.
    let jump = followJump(headingJump(box(1000), END + 400, 70), 1000);
    expect(jump?.top).toBe(END);
    expect(sectionLine(box(1000), jump, 40, bottom)).toBe(40);
    jump = followJump(jump, 1800);
    expect(sectionLine(box(1800), jump, 55, bottom)).toBe(55);
    jump = followJump(jump, END);
    expect(sectionLine(box(END), jump, 60, bottom)).toBe(70);
    // Scrolling off the spot and back to the end is reading on: the last heading on screen.
    jump = followJump(jump, END - 100);
    expect(jump).toBeNull();
    expect(sectionLine(box(END), followJump(jump, END), 60, bottom)).toBe(90);
  });

  test('a jump the user scrolls away from before it arrives is dropped', () => {
    let jump = followJump(headingJump(box(0), 1500, 50), 600);
    expect(jump).not.toBeNull();
    jump = followJump(jump, 500);
    expect(jump).toBeNull();
  });

  test('a jump to where the view already is has arrived', () => {
    expect(followJump(headingJump(box(END), END + 400, 70), END)?.arrived).toBe(true);
  });
});

test.each([
  [box(END), true],
  [box(END - 2), false],
  [{ scrollTop: 0, clientHeight: 800, scrollHeight: 700 }, false],
])('atScrollEnd %o is %s', (view, expected) => {
  expect(atScrollEnd(view)).toBe(expected);
});
