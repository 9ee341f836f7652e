const SIMPLE_ESCAPES: Readonly<Record<string, string>> = {
  '"': '"',
  '\\': '\\',
  '/': '/',
  b: '\b',
  f: '\f',
  n: '\n',
  r: '\r',
  t: '\t',
};

/**
 * The string a key token denotes. `start` is its opening quote and `end` is just after its
 * closing quote; the token must already have passed the parser's string scan. Escapes are
 * decoded only when present, so the common key costs one slice.
 */
export function keyName(text: string, start: number, end: number): string {
  const raw = text.slice(start + 1, end - 1);
  if (!raw.includes('\\')) return raw;
  let out = '';
  let from = 0;
  for (let i = raw.indexOf('\\'); i >= 0; i = raw.indexOf('\\', from)) {
    out += raw.slice(from, i);
    const c = raw[i + 1];
    if (c === 'u') {
      out += String.fromCharCode(parseInt(raw.slice(i + 2, i + 6), 16));
      from = i + 6;
    } else {
      out += SIMPLE_ESCAPES[c];
      from = i + 2;
    }
  }
  return out + raw.slice(from);
}
