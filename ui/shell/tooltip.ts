import type { Attachment } from 'svelte/attachments';
import './tooltip.css';

/** How long the pointer rests on a control before its tooltip shows. */
export const TOOLTIP_DELAY_MS = 600;
/** Room kept between the tooltip and its control, and between the tooltip and the window's edges. */
const GAP_PX = 6;
const EDGE_PX = 6;

/**
 * Whether a pop-up stands where the tooltip would: the control's own (a panel or list it
 * expands), or any menu or list open on the page, whose items alone may explain themselves.
 */
function popupOpen(control: HTMLElement): boolean {
  if (control.getAttribute('aria-expanded') === 'true') return true;
  return [...document.querySelectorAll('.popup, [role=menu]')].some((popup) => !popup.contains(control));
}

/** The page's one tooltip and the control it speaks for. */
let shown: { tip: HTMLDivElement; control: HTMLElement } | null = null;

function hide(control: HTMLElement): void {
  if (shown?.control !== control) return;
  shown.tip.remove();
  shown = null;
}

async function show(control: HTMLElement, text: string): Promise<void> {
  if (!control.isConnected || popupOpen(control)) return;
  if (shown) hide(shown.control);
  const tip = document.createElement('div');
  tip.className = 'tooltip';
  tip.setAttribute('role', 'tooltip');
  tip.textContent = text;
  document.body.append(tip);
  shown = { tip, control };
  // The placing code loads with the first tooltip, not with the page.
  const { computePosition, flip, offset, shift } = await import('@floating-ui/dom');
  // Below the control where it fits, else above; moved along the edge to stay in the window.
  const { x, y } = await computePosition(control, tip, {
    placement: 'bottom',
    strategy: 'fixed',
    middleware: [offset(GAP_PX), flip({ padding: EDGE_PX }), shift({ padding: EDGE_PX })],
  });
  if (shown?.tip !== tip) return;
  tip.style.left = `${x}px`;
  tip.style.top = `${y}px`;
  tip.classList.add('placed');
}

/**
 * Gives a control a tooltip drawn by the page instead of the system's, so that it stays
 * inside the window and keeps off the control's pop-up: it shows after the pointer rests on
 * the control, never while a pop-up is open, and goes at a press, a key, the wheel or when
 * the pointer leaves; it comes back only when the pointer enters again. The text is also
 * the control's accessible description, unless it is its name already.
 */
export function tooltip(text: string): Attachment<HTMLElement> {
  return (control) => {
    let timer: ReturnType<typeof setTimeout> | undefined;
    const described = control.getAttribute('aria-label') !== text;
    if (described) control.setAttribute('aria-description', text);
    const dismiss = () => {
      clearTimeout(timer);
      hide(control);
    };
    const enter = (event: PointerEvent) => {
      if (event.pointerType === 'touch') return;
      dismiss();
      timer = setTimeout(() => {
        // Without its placing code the tooltip would sit in a corner: none, until the next rest.
        show(control, text).catch((error: unknown) => {
          console.error(error);
          hide(control);
        });
      }, TOOLTIP_DELAY_MS);
    };
    const events = ['pointerleave', 'pointerdown', 'contextmenu', 'keydown', 'wheel'] as const;
    control.addEventListener('pointerenter', enter);
    for (const name of events) control.addEventListener(name, dismiss, { passive: true });
    return () => {
      control.removeEventListener('pointerenter', enter);
      for (const name of events) control.removeEventListener(name, dismiss);
      dismiss();
      if (described) control.removeAttribute('aria-description');
    };
  };
}
