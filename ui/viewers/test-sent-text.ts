import { TextPieceEncoder, type SentText } from './sent-text';

/** A text encoded whole, as the page sends it to a worker; for tests. */
export function sentWhole(text: string): SentText {
  const encoder = new TextPieceEncoder(text);
  encoder.advance(() => true);
  return encoder.result();
}
