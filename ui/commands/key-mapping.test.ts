import { describe, expect, test } from 'vitest';
import type { ViewMode } from '../model/document.svelte';
import { mapKey, type KeyPress } from './key-mapping';

function key(spec: string, code?: string, altGraph = false): KeyPress {
  const parts = spec.endsWith('++') ? [...spec.slice(0, -2).split('+'), '+'] : spec.split('+');
  const name = parts.pop()!;
  const has = (modifier: string) => parts.includes(modifier);
  return {
    key: name,
    code: code ?? (/^[a-z]$/i.test(name) ? `Key${name.toUpperCase()}` : ''),
    ctrlKey: has('Ctrl'),
    altKey: has('Alt'),
    shiftKey: has('Shift'),
    metaKey: has('Meta'),
    getModifierState: (modifier) => modifier === 'AltGraph' && altGraph,
  };
}

describe('keys that name a command', () => {
  test.each([
    ['Ctrl+Tab', key('Ctrl+Tab'), 'tab.next'],
    ['Ctrl+Shift+Tab', key('Ctrl+Shift+Tab'), 'tab.prev'],
    ['Ctrl+PageDown', key('Ctrl+PageDown'), 'tab.next'],
    ['Ctrl+PageUp', key('Ctrl+PageUp'), 'tab.prev'],
    ['Ctrl+W', key('Ctrl+w'), 'file.close'],
    ['Ctrl+Shift+T', key('Ctrl+Shift+T'), 'tab.reopen'],
    ['Ctrl+1 from the digit row', key('Ctrl+1', 'Digit1'), 'tab.jump.1'],
    ['Ctrl+9 from the digit row', key('Ctrl+9', 'Digit9'), 'tab.jump.9'],
    ['Ctrl and the digit-row key that makes "&" on a French layout', key('Ctrl+&', 'Digit1'), 'tab.jump.1'],
    ['Ctrl+O', key('Ctrl+o'), 'file.open'],
    ['the command key with O', key('Meta+o'), 'file.open'],
    ['Ctrl+S', key('Ctrl+s'), 'file.save'],
    ['Ctrl+Shift+S', key('Ctrl+Shift+S'), 'file.saveAs'],
    ['Ctrl+P', key('Ctrl+p'), 'file.print'],
    ['Ctrl+Shift+E', key('Ctrl+Shift+E'), 'view.split'],
    ['Ctrl+K', key('Ctrl+k'), 'palette'],
    ['Ctrl+N', key('Ctrl+n'), 'file.new'],
    ['Ctrl+F, which the editor takes first while it has focus', key('Ctrl+f'), 'view.find'],
    ['a letter by the character it makes: Ctrl and the key that makes "o" on a Dvorak layout', key('Ctrl+o', 'KeyS'), 'file.open'],
    ['Ctrl+Alt+S', key('Ctrl+Alt+s'), 'file.saveAll'],
    ['Ctrl+Alt and the S key making another character', key('Ctrl+Alt+ß', 'KeyS'), 'file.saveAll'],
    ['Ctrl+Alt+=', key('Ctrl+Alt+=', 'Equal'), 'read.bigger'],
    ['Ctrl+Alt and a key making "+"', key('Ctrl+Alt++', 'NumpadAdd'), 'read.bigger'],
    ['Ctrl+Alt and the Equal key making another character', key('Ctrl+Alt+ì', 'Equal'), 'read.bigger'],
    ['Ctrl+Alt+-', key('Ctrl+Alt+-', 'Minus'), 'read.smaller'],
    ['Ctrl+Alt and the numeric pad minus', key('Ctrl+Alt+-', 'NumpadSubtract'), 'read.smaller'],
    ['Alt+N', key('Alt+n'), 'file.new'],
    ['Alt and the O key making another character', key('Alt+ø', 'KeyO'), 'view.outline'],
    ['Alt+Left', key('Alt+ArrowLeft', 'ArrowLeft'), 'view.back'],
    ['Alt+Right', key('Alt+ArrowRight', 'ArrowRight'), 'view.forward'],
  ] as const)('%s', (_name, event, expected) => {
    expect(mapKey(event, 'read')).toBe(expected);
  });
});

describe('keys that name nothing', () => {
  test.each([
    ['Ctrl+Shift+W', key('Ctrl+Shift+W')],
    ['Ctrl+Shift+PageDown', key('Ctrl+Shift+PageDown')],
    ['Ctrl+Alt+O', key('Ctrl+Alt+o')],
    ['AltGr with S', key('Ctrl+Alt+s', 'KeyS', true)],
    ['AltGr with =', key('Ctrl+Alt+=', 'Equal', true)],
    ['AltGr alone with O', key('Alt+o', 'KeyO', true)],
    ['Ctrl+Shift+1', key('Ctrl+Shift+!', 'Digit1')],
    ['Ctrl+1 from the numeric pad', key('Ctrl+1', 'Numpad1')],
    ['the command key with W, which is not a tab key', key('Meta+w')],
    ['the command key with a digit', key('Meta+1', 'Digit1')],
    ['Ctrl+Shift+O', key('Ctrl+Shift+O')],
    ['Ctrl+Alt+Shift+S', key('Ctrl+Alt+Shift+S')],
    ['Alt+Shift+O', key('Alt+Shift+O')],
    ['Alt+Shift+Left, which selects', key('Alt+Shift+ArrowLeft', 'ArrowLeft')],
    ['Ctrl+Alt+Right', key('Ctrl+Alt+ArrowRight', 'ArrowRight')],
    ['a plain Left', key('ArrowLeft', 'ArrowLeft')],
    ['Ctrl+Shift+F', key('Ctrl+Shift+F')],
    ['Ctrl+T', key('Ctrl+t')],
    ['a plain letter', key('s')],
    ['a plain question mark', key('?', 'Slash')],
  ] as const)('%s', (_name, event) => {
    expect(mapKey(event, 'read')).toBeNull();
  });
});

test.each([
  ['read', 'view.edit'],
  ['edit', 'view.read'],
  ['split', 'view.read'],
] as const)('Ctrl+E in %s mode gives %s', (mode: ViewMode, expected) => {
  expect(mapKey(key('Ctrl+e'), mode)).toBe(expected);
});
