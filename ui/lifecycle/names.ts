/** “a”, “b”, “c” and {n} more: names in curly quotes, cut after three. */
export function quotedNames(names: readonly string[]): string {
  const quoted = names.map((name) => `“${name}”`);
  if (quoted.length <= 3) return quoted.join(', ');
  return `${quoted.slice(0, 3).join(', ')} and ${quoted.length - 3} more`;
}
