import { describe, expect, test } from 'vitest';
import { copiedText } from './copied-text';
import { buildTextRows, rowEnd, ROW_CHARS } from './text-rows';

// The rows as the view draws them: a gutter, then the row's text, a mark splitting it perhaps.
function drawn(text: string, marked?: [number, number, number]): { root: HTMLElement; rows: ReturnType<typeof buildTextRows> } {
  const rows = buildTextRows(text);
  const root = document.createElement('div');
  for (let row = 0; row < rows.count; row++) {
    const line = document.createElement('div');
    line.className = 'row';
    line.dataset.row = String(row);
    const gutter = document.createElement('span');
    gutter.className = 'gutter';
    gutter.textContent = String(rows.lines[row] + 1);
    const body = document.createElement('span');
    body.className = 'text';
    const content = text.slice(rows.starts[row], rowEnd(text, rows, row));
    if (marked && marked[0] === row) {
      const [, from, to] = marked;
      const mark = document.createElement('mark');
      mark.textContent = content.slice(from, to);
      body.append(content.slice(0, from), mark, content.slice(to));
    } else {
      body.textContent = content;
    }
    line.append(gutter, body);
    root.append(line);
  }
  document.body.replaceChildren(root);
  return { root, rows };
}

function select(start: [Node, number], end: [Node, number]): Selection {
  const selection = window.getSelection()!;
  const range = document.createRange();
  range.setStart(...start);
  range.setEnd(...end);
  selection.removeAllRanges();
  selection.addRange(range);
  return selection;
}

const textOf = (root: HTMLElement, row: number) => root.querySelectorAll('.text')[row].firstChild!;

describe('copiedText', () => {
  test('a selection over several lines copies their text without line numbers', () => {
    const text = 'first line\nsecond line\nthird';
    const { root, rows } = drawn(text);
    expect(copiedText(text, rows, select([textOf(root, 0), 6], [textOf(root, 2), 3]))).toBe('line\nsecond line\nthi');
  });

  test('a long line split into rows is copied as one line', () => {
    const text = `${'a'.repeat(ROW_CHARS)}${'b'.repeat(10)}\nnext`;
    const { root, rows } = drawn(text);
    expect(copiedText(text, rows, select([textOf(root, 0), ROW_CHARS - 2], [textOf(root, 2), 2]))).toBe('aa' + 'b'.repeat(10) + '\nne');
  });

  test('a selection that starts in a gutter starts at its row, and one ending in a mark ends inside it', () => {
    const text = 'alpha\nbeta gamma';
    const { root, rows } = drawn(text, [1, 5, 10]);
    const gutter = root.querySelectorAll('.gutter')[0].firstChild!;
    const mark = root.querySelector('mark')!.firstChild!;
    expect(copiedText(text, rows, select([gutter, 0], [mark, 3]))).toBe('alpha\nbeta gam');
  });

  test('a selection outside the rows is left to the page', () => {
    const text = 'alpha';
    const { root, rows } = drawn(text);
    const outside = document.createElement('p');
    outside.textContent = 'note';
    root.before(outside);
    expect(copiedText(text, rows, select([outside.firstChild!, 0], [textOf(root, 0), 2]))).toBeNull();
    expect(copiedText(text, rows, select([textOf(root, 0), 2], [textOf(root, 0), 2]))).toBeNull();
  });
});
