import type { StateCore } from 'markdown-it';
import { escapeHtml } from './escape-html';
import { plainText } from './plain-text';

const marker = /^\[([ xX])\][ \t]/;

/**
 * At the `list_item_open` token `index`: when the item's first paragraph opens with a task
 * marker, replaces the marker with a checkbox and answers whether it is ticked; otherwise
 * answers null and changes nothing. The checkbox token is marked `nivraTask`, so it is not
 * taken for raw HTML, and the marker is gone before words are counted.
 */
export function convertTaskItem(state: StateCore, index: number): boolean | null {
  const tokens = state.tokens;
  const paragraph = tokens[index + 1];
  const inline = tokens[index + 2];
  if (paragraph?.type !== 'paragraph_open' || inline?.type !== 'inline' || !inline.children) return null;
  const first = inline.children[0];
  const match = first?.type === 'text' ? marker.exec(first.content) : null;
  if (!match) return null;

  const ticked = match[1] !== ' ';
  first.content = first.content.slice(match[0].length);
  const label = escapeHtml(plainText(inline) || 'Task');
  const line = tokens[index].map?.[0] ?? 0;
  const checkbox = new state.Token('html_inline', '', 0);
  checkbox.meta = { nivraTask: true };
  checkbox.content = `<input type="checkbox" class="task-checkbox" data-task-line="${line}"` + `${ticked ? ' checked' : ''} aria-label="${label}"> `;
  inline.children.unshift(checkbox);
  return ticked;
}
