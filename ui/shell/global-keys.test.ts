import { beforeEach, describe, expect, test, vi } from 'vitest';
import { TabStore } from '../model/tabs.svelte';
import { handleGlobalKey, type KeyCommands } from './global-keys';
import { UiState } from './ui-state.svelte';

let ui: UiState;
let target: string | null;
let enabled: boolean;
let ran: string[];

const commands: KeyCommands = {
  map: () => target,
  isEnabled: () => enabled,
  run: (id) => {
    ran.push(id);
    return true;
  },
};

beforeEach(() => {
  ui = new UiState(new TabStore());
  ran = [];
  target = null;
  enabled = true;
});

function press(init: KeyboardEventInit, prevented = false, on?: EventTarget): KeyboardEvent {
  const event = new KeyboardEvent('keydown', { cancelable: true, bubbles: true, ...init });
  if (prevented) event.preventDefault();
  if (on) {
    on.addEventListener('keydown', () => handleGlobalKey(event, { ui, commands }), { once: true });
    on.dispatchEvent(event);
  } else {
    handleGlobalKey(event, { ui, commands });
  }
  return event;
}

describe('the page never reloads', () => {
  test.each([
    ['F5', { key: 'F5' }],
    ['the refresh key', { key: 'BrowserRefresh' }],
    ['Ctrl+R', { key: 'r', code: 'KeyR', ctrlKey: true }],
    ['Ctrl+Shift+R', { key: 'R', code: 'KeyR', ctrlKey: true, shiftKey: true }],
    ['the command key with R', { key: 'r', code: 'KeyR', metaKey: true }],
  ])('%s is swallowed, also with a dialog open', (_name, init) => {
    void ui.questions.ask({ title: 't', body: 'b', buttons: [], cancelValue: 'x' });
    expect(press(init).defaultPrevented).toBe(true);
  });
});

describe('shortcuts', () => {
  beforeEach(() => {
    target = 'file.save';
  });

  test('run, consume the key and close the menu', () => {
    ui.overlays.show('menu');
    expect(press({ key: 's', ctrlKey: true }).defaultPrevented).toBe(true);
    expect(ran).toEqual(['file.save']);
    expect(ui.overlays.open).toBeNull();
  });

  test('a disabled one leaves the key alone', () => {
    enabled = false;
    expect(press({ key: 'p', ctrlKey: true }).defaultPrevented).toBe(false);
    expect(ran).toEqual([]);
  });

  test.each([
    ['while a dialog is shown', true, false],
    ['when the focused element, such as the editor, handled the key', false, true],
  ])('nothing runs %s', (_name, dialog, prevented) => {
    if (dialog) void ui.questions.ask({ title: 't', body: 'b', buttons: [], cancelValue: 'x' });
    press({ key: 's', ctrlKey: true }, prevented);
    expect(ran).toEqual([]);
  });

  test('the palette key closes the other overlays and opens the palette', () => {
    target = 'palette';
    ui.overlays.show('settings');
    expect(press({ key: 'k', ctrlKey: true }).defaultPrevented).toBe(true);
    expect(ui.overlays.open).toBe('palette');
  });
});

describe('"?"', () => {
  test('opens the shortcuts dialog from the page', () => {
    expect(press({ key: '?', shiftKey: true }, false, document.body).defaultPrevented).toBe(true);
    expect(ui.overlays.open).toBe('shortcuts');
  });

  test.each([
    ['an input', () => document.createElement('input')],
    ['a text area', () => document.createElement('textarea')],
    ['a select', () => document.createElement('select')],
    [
      'editable content',
      () => {
        const element = document.createElement('div');
        element.setAttribute('contenteditable', 'true');
        return element;
      },
    ],
  ])('is ordinary text in %s', (_name, make) => {
    const field = document.body.appendChild(make());
    press({ key: '?', shiftKey: true }, false, field);
    expect(ui.overlays.open).toBeNull();
  });

  test('with Ctrl it is no shortcut', () => {
    press({ key: '?', ctrlKey: true, shiftKey: true }, false, document.body);
    expect(ui.overlays.open).toBeNull();
  });
});

describe('Escape', () => {
  test.each([
    ['the menu is open: it closes, the drawer stays', 'menu', true, [null, true]],
    ['the settings panel is open: it closes', 'settings', false, [null, false]],
    ['only the drawer is open: it closes', null, true, [null, false]],
    ['the palette is open: left to the palette', 'palette', false, ['palette', false]],
  ] as const)('%s', (_name, overlay, drawer, after) => {
    if (overlay) ui.overlays.show(overlay);
    if (drawer) ui.overlays.toggleDrawer();
    press({ key: 'Escape' });
    expect([ui.overlays.open, ui.overlays.drawerOpen]).toEqual(after);
  });
});

test('a key with no action does nothing', () => {
  const spy = vi.spyOn(ui.overlays, 'closeAll');
  expect(press({ key: 'x' }).defaultPrevented).toBe(false);
  expect(spy).not.toHaveBeenCalled();
});

describe('reading keys with focus on nothing in particular', () => {
  function scroller() {
    const element = document.body.appendChild(document.createElement('div'));
    element.tabIndex = -1;
    Object.defineProperties(element, { clientHeight: { value: 500 }, scrollHeight: { value: 5000 } });
    let top = 1000;
    Object.defineProperty(element, 'scrollTop', { get: () => top, set: (value) => (top = value) });
    return element;
  }

  function pressOn(target: EventTarget, init: KeyboardEventInit, element: HTMLElement) {
    const event = new KeyboardEvent('keydown', { cancelable: true, bubbles: true, ...init });
    target.addEventListener('keydown', () => handleGlobalKey(event, { ui, commands, primaryScroller: () => element }), { once: true });
    target.dispatchEvent(event);
    return event;
  }

  test.each([
    ['Page Down', { key: 'PageDown' }, 1460],
    ['Page Up', { key: 'PageUp' }, 540],
    ['Space', { key: ' ' }, 1460],
    ['Shift+Space', { key: ' ', shiftKey: true }, 540],
    ['Arrow Down', { key: 'ArrowDown' }, 1040],
    ['Arrow Up', { key: 'ArrowUp' }, 960],
    ['Home', { key: 'Home' }, 0],
    ['End', { key: 'End' }, 4500],
  ])('%s scrolls the primary pane, which takes focus', (_, init, top) => {
    const element = scroller();
    const event = pressOn(document.body, init, element);
    expect(element.scrollTop).toBe(top);
    expect(event.defaultPrevented).toBe(true);
    expect(document.activeElement).toBe(element);
  });

  test('keys on the focused pane itself are scrolled the same way', () => {
    const element = scroller();
    element.focus();
    const event = pressOn(element, { key: 'Home' }, element);
    expect([element.scrollTop, event.defaultPrevented]).toEqual([0, true]);
  });

  test.each([
    ['a key typed into a field', document.createElement('input'), { key: 'PageDown' }],
    ['a shortcut with Ctrl', null, { key: 'End', ctrlKey: true }],
    ['a letter', null, { key: 'j' }],
  ])('%s scrolls nothing', (_, field, init) => {
    const element = scroller();
    const target = field ? document.body.appendChild(field) : document.body;
    const event = pressOn(target, init, element);
    expect(element.scrollTop).toBe(1000);
    expect(event.defaultPrevented).toBe(false);
  });
});
