import type { ViewMode } from '../model/document.svelte';

/** The palette's keys as shown; the palette is no command, so the table does not hold them. */
export const PALETTE_SHORTCUT = 'Ctrl+K';

/** What a key asks for: a command id, the palette, or nothing. */
export type KeyTarget = string | 'palette' | null;

export type KeyPress = Pick<KeyboardEvent, 'key' | 'code' | 'ctrlKey' | 'altKey' | 'shiftKey' | 'metaKey'> & {
  getModifierState?: (key: string) => boolean;
};

/** Ctrl held alone: tabs and closing, which the command key of other platforms never takes. */
function ctrlOnly(key: string, code: string, shift: boolean): KeyTarget {
  if (key === 'tab') return shift ? 'tab.prev' : 'tab.next';
  if (shift) return key === 't' ? 'tab.reopen' : null;
  if (key === 'pagedown') return 'tab.next';
  if (key === 'pageup') return 'tab.prev';
  if (key === 'w') return 'file.close';
  const digit = /^Digit([1-9])$/.exec(code);
  return digit ? `tab.jump.${digit[1]}` : null;
}

function ctrlOrCommand(key: string, shift: boolean, mode: ViewMode): KeyTarget {
  if (key === 's') return shift ? 'file.saveAs' : 'file.save';
  if (key === 'e') return shift ? 'view.split' : mode === 'read' ? 'view.edit' : 'view.read';
  if (shift) return null;
  switch (key) {
    case 'o':
      return 'file.open';
    case 'p':
      return 'file.print';
    case 'k':
      return 'palette';
    case 'n':
      return 'file.new';
    case 'f':
      return 'view.find';
    default:
      return null;
  }
}

// With Alt the produced character depends on the layout and the platform, so the S key and
// the Alt-only letters go by their physical place; text size goes by either.
function withAlt(key: string, code: string): KeyTarget {
  if (code === 'KeyS') return 'file.saveAll';
  if (key === '=' || key === '+' || code === 'Equal') return 'read.bigger';
  if (key === '-' || code === 'Minus') return 'read.smaller';
  return null;
}

/**
 * The command a key press asks for. Letters follow the keyboard layout by the character they
 * produce; digits come from the digit row. AltGr, which some systems report as Ctrl+Alt,
 * never makes a shortcut.
 */
export function mapKey(event: KeyPress, mode: ViewMode): KeyTarget {
  if (event.getModifierState?.('AltGraph')) return null;
  const key = event.key.toLowerCase();
  const { ctrlKey: ctrl, altKey: alt, metaKey: command, shiftKey: shift } = event;
  if (ctrl && !alt && !command) {
    const target = ctrlOnly(key, event.code, shift);
    if (target) return target;
  }
  if ((ctrl || command) && !alt) return ctrlOrCommand(key, shift, mode);
  if ((ctrl || command) && alt) return shift ? null : withAlt(key, event.code);
  if (alt && !shift) {
    if (event.code === 'KeyN') return 'file.new';
    if (event.code === 'KeyO') return 'view.outline';
    if (key === 'arrowleft') return 'view.back';
    if (key === 'arrowright') return 'view.forward';
  }
  return null;
}
