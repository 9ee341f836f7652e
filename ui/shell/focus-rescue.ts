/**
 * Whether keyboard focus has fallen to the page itself, as it does when the focused element
 * is removed (a closed tab, a closed overlay, a replaced pane): keys would then reach no
 * control until the user clicked somewhere.
 */
export function focusIsLost(): boolean {
  const focused = document.activeElement;
  return !focused || focused === document.body || focused === document.documentElement;
}
