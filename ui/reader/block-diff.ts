/** Whether the render's text from `from` to `to` is `piece`. */
export function samePiece(piece: string, html: string, from: number, to: number): boolean {
  return to - from === piece.length && html.startsWith(piece, from);
}

/**
 * Whether the render's text from `from` to `to`, whose line mark values start at `marks`
 * (from `from`), is `piece` with its marks (at `pieceMarks`) moved by `shift` lines. Both
 * mark lists come from the converter's cut; the text between marks must be the same.
 */
export function movedBy(piece: string, pieceMarks: readonly number[], html: string, from: number, to: number, marks: readonly number[], shift: number): boolean {
  if (pieceMarks.length === 0 || pieceMarks.length !== marks.length) return false;
  let before = 0;
  let after = from;
  for (let index = 0; index < marks.length; index++) {
    const mark = pieceMarks[index];
    const at = from + marks[index];
    if (at - after !== mark - before || !html.startsWith(piece.slice(before, mark), after)) return false;
    const valueEnd = piece.indexOf('"', mark);
    const end = html.indexOf('"', at);
    if (valueEnd < 0 || end < 0 || end > to) return false;
    if (Number(html.slice(at, end)) !== Number(piece.slice(mark, valueEnd)) + shift) return false;
    before = valueEnd;
    after = end;
  }
  return to - after === piece.length - before && html.startsWith(piece.slice(before), after);
}
