import { beforeEach, describe, expect, test } from 'vitest';
import { Document } from '../model/document.svelte';
import { EndFollow, STEERING_MS, setFollowing } from './end-follow';

let now: number;
let stops: number;
let follow: EndFollow;
let scroller: HTMLElement;
let top: number;

beforeEach(() => {
  now = 1000;
  stops = 0;
  follow = new EndFollow(
    () => now,
    () => (stops += 1),
  );
  scroller = document.createElement('div');
  scroller.className = 'large-text';
  const inner = document.createElement('div');
  inner.className = 'scroller';
  scroller.append(inner);
  const pane = document.createElement('section');
  pane.className = 'reader-pane';
  pane.append(scroller);
  scroller = inner;
  top = 900;
  Object.defineProperty(scroller, 'scrollTop', { get: () => top });
});

function scrollTo(next: number, following = true) {
  top = next;
  follow.scrolled(scroller, following);
}

function event(type: string, target: EventTarget = scroller): Event {
  const made = new Event(type);
  Object.defineProperty(made, 'target', { value: target });
  return made;
}

describe('telling the user’s scroll up from the program’s', () => {
  test.each([
    { name: 'a scroll up right after a key press', input: ['keydown'], steps: [[0, 800]], stops: 1 },
    { name: 'a scroll up right after a wheel turn', input: ['wheel'], steps: [[0, 800]], stops: 1 },
    { name: 'a scroll up right after a touch', input: ['touchstart'], steps: [[0, 800]], stops: 1 },
    { name: 'a scroll up with nothing from the user', input: [], steps: [[0, 800]], stops: 0 },
    { name: 'a scroll down after a key press', input: ['keydown'], steps: [[0, 1000]], stops: 0 },
    { name: 'a scroll up long after the last key press', input: ['keydown'], steps: [[STEERING_MS + 1, 800]], stops: 0 },
    { name: 'a scroll up while the scrollbar is held, however long', input: ['pointerdown'], steps: [[STEERING_MS * 5, 800]], stops: 1 },
    { name: 'a scroll up just after the scrollbar is let go', input: ['pointerdown', 'pointerup'], steps: [[STEERING_MS - 1, 800]], stops: 1 },
  ])('$name', ({ input, steps, stops: expected }) => {
    scrollTo(900);
    for (const type of input) follow.input(event(type));
    for (const [later, position] of steps) {
      now += later;
      scrollTo(position);
    }
    expect(stops).toBe(expected);
  });

  test('a click in the text is no grab of the scrollbar', () => {
    scrollTo(900);
    follow.input(event('pointerdown', document.createElement('p')));
    scrollTo(800);
    expect(stops).toBe(0);
  });

  test('a pane that is not followed is scrolled freely', () => {
    scrollTo(900, false);
    follow.input(event('keydown'));
    scrollTo(800, false);
    expect(stops).toBe(0);
  });
});

test('following is set per document and said politely', () => {
  const a = Document.fromText('a.log', '');
  const b = Document.fromText('b.log', '');
  const said: string[] = [];
  const notices = { toast: (message: string) => void said.push(message) };
  setFollowing(a, true, notices);
  setFollowing(a, true, notices);
  setFollowing(a, false, notices);
  expect([a.following, b.following]).toEqual([false, false]);
  expect(said).toEqual(['Following the end of “a.log”.', 'Stopped following the end of “a.log”.']);
});
