/**
 * The boxes of a rendered document that scroll sideways when their content is wide: code,
 * tables, display math, diagrams. Only a focused box scrolls with the arrow keys, so each is a stop in
 * the tab order.
 */
const SCROLL_BOXES = 'pre:not(.mermaid-source), .table-wrap, .katex-block, .mermaid-block';

/** Makes the boxes inside root, and root itself when it is one, tab stops. */
export function reachScrollBoxes(root: Element): void {
  if (root instanceof HTMLElement && root.matches(SCROLL_BOXES)) root.tabIndex = 0;
  for (const box of root.querySelectorAll<HTMLElement>(SCROLL_BOXES)) box.tabIndex = 0;
}
