// A tag, a comment, or a lone "<". Quoted attribute values may hold ">" and are skipped whole.
const markup = /<!--[\s\S]*?-->|<(\/?)([A-Za-z][^\s/>]*)((?:[^>"']|"[^"]*"|'[^']*')*)>|</g;

const voidElements = new Set([
  'area', 'base', 'br', 'col', 'embed', 'hr', 'img', 'input', 'link', 'meta', 'source', 'track', 'wbr',
]);

// Their content is text up to the matching end tag, whatever it looks like.
const rawTextElements = new Set(['script', 'style', 'textarea', 'title', 'xmp']);

/**
 * Cuts HTML into its top-level blocks: each piece starts with a top-level element and runs
 * up to the next one, so white space and stray text between elements stay with the element
 * before them. Text before the first element is a piece of its own. The pieces joined give
 * the input back. The scan trusts the markup to be balanced, as the converter's and the
 * sanitizer's output is; callers check the cut against the parsed elements.
 */
export function splitBlocks(html: string): string[] {
  const starts: number[] = [];
  let depth = 0;
  markup.lastIndex = 0;
  for (let match = markup.exec(html); match; match = markup.exec(html)) {
    const [, closing, tagName, attributes] = match;
    if (tagName === undefined) continue;
    const name = tagName.toLowerCase();
    if (closing) {
      depth = Math.max(0, depth - 1);
      continue;
    }
    if (depth === 0) starts.push(match.index);
    if (voidElements.has(name) || attributes.endsWith('/')) continue;
    if (rawTextElements.has(name)) {
      const end = new RegExp(`</${name}`, 'ig');
      end.lastIndex = markup.lastIndex;
      if (!end.test(html)) break;
      markup.lastIndex = end.lastIndex - name.length - 2;
    }
    depth += 1;
  }
  const pieces: string[] = [];
  if (starts.length === 0 || starts[0] > 0) pieces.push(html.slice(0, starts[0] ?? html.length));
  starts.forEach((start, index) => pieces.push(html.slice(start, starts[index + 1] ?? html.length)));
  return pieces.filter((piece) => piece !== '');
}

// A line mark inside a tag: text never holds a raw "<", so the match cannot start in text.
const lineMark = /(<[^<>]*?\sdata-(?:task-)?line=")(\d+)(?=")/g;

/** The HTML with every line mark (block lines and task lines) moved by `delta` lines. */
export function shiftLineMarks(html: string, delta: number): string {
  if (delta === 0) return html;
  return html.replace(lineMark, (_, head: string, line: string) => `${head}${Number(line) + delta}`);
}
