/**
 * Keeps the root element's `data-focus-origin` saying how the focused element got its
 * focus: "keyboard" when the latest input before it was a key, "pointer" otherwise (a
 * click, or the program moving focus before any input, as at launch). The document's
 * panes keep focus while keys scroll them, and the engine rings a focused element from
 * the first key pressed in it, whatever brought focus there; their ring follows this mark
 * instead, so it shows only for focus the keyboard moved.
 */
export function watchFocusOrigin(target: Window, root: HTMLElement): () => void {
  let keyboard = false;
  const key = () => (keyboard = true);
  const pointer = () => (keyboard = false);
  const focused = () => (root.dataset.focusOrigin = keyboard ? 'keyboard' : 'pointer');
  const options = { capture: true, passive: true };
  target.addEventListener('keydown', key, options);
  target.addEventListener('pointerdown', pointer, options);
  target.addEventListener('focusin', focused, options);
  return () => {
    target.removeEventListener('keydown', key, options);
    target.removeEventListener('pointerdown', pointer, options);
    target.removeEventListener('focusin', focused, options);
    delete root.dataset.focusOrigin;
  };
}
