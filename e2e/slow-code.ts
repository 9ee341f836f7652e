// Code blocks that take seconds each to colour, shared by the tests and the bench: one long
// line per grammar family that goes superlinear on it, many times a block's budget in the
// program's web engine (measured there), in a document short enough to be placed whole.

export const hostileFences: [language: string, line: string][] = [
  ['java', 'u$'.repeat(6_000)],
  ['ini', 'a.'.repeat(6_000)],
  ['typescript', 'eu'.repeat(15_000)],
  ['csharp', 'L '.repeat(6_000)],
  ['c', 'ax'.repeat(15_000)],
  ['cpp', 'ax'.repeat(15_000)],
];

/** The block beside each hostile one, in the same language. */
export const ordinaryCode = 'int count = 42; // ordinary';

/** A section per family: its hostile block, then an ordinary one. */
export function slowCodeDocument(): string {
  const parts = ['# Code that takes long to colour', ''];
  for (const [language, line] of hostileFences) {
    parts.push(`## ${language}`, '', '```' + language, line, '```', '', '```' + language, ordinaryCode, '```', '');
  }
  parts.push('Still here.');
  return parts.join('\n');
}
