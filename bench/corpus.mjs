// Deterministic Markdown corpora for the render benchmark.

const words = (
  'reader outline heading table footnote paragraph render stream token column value index ' +
  'window editor document saved draft launch scroll marker source line number fence block ' +
  'quote list item task link image width height offset parser engine linear measure'
).split(' ');

function random(seed) {
  let state = seed >>> 0;
  return () => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return state / 2 ** 32;
  };
}

function sentence(next, count) {
  const out = [];
  for (let i = 0; i < count; i++) out.push(words[Math.floor(next() * words.length)]);
  out[0] = out[0][0].toUpperCase() + out[0].slice(1);
  return `${out.join(' ')}.`;
}

function section(next, n) {
  const lines = [];
  lines.push(`${'#'.repeat(1 + (n % 3))} Section ${n} ${sentence(next, 3).slice(0, -1)}`, '');
  lines.push(
    `${sentence(next, 12)} See [the guide](docs/guide-${n}.md#part) or https://example.com/page/${n} ` +
      `and <https://example.org/${n}>. Some **bold ${words[n % words.length]}** and \`code ${n}\`` +
      ` with a note[^n${n}]. ${sentence(next, 10)}`,
    '',
  );
  lines.push(`- ${sentence(next, 6)}`, `- ${sentence(next, 5)} [link](other-${n}.md)`, `  - nested ${sentence(next, 4)}`, '');
  lines.push(`- [x] ${sentence(next, 4)}`, `- [ ] ${sentence(next, 5)}`, '');
  lines.push('| Name | Value | Note |', '|------|------:|------|');
  for (let row = 0; row < 4; row++) lines.push(`| ${words[(n + row) % words.length]} | ${n * 10 + row} | ${sentence(next, 3)} |`);
  lines.push('');
  lines.push('```ts', `const value${n} = compute(${n});`, `export function f${n}(x: number) { return x * ${n}; }`, '```', '');
  lines.push(`> ${sentence(next, 14)}`, '');
  lines.push(`[^n${n}]: ${sentence(next, 8)}`, '');
  return lines.join('\n');
}

/** About `bytes` characters of mixed Markdown: headings, lists, tasks, tables, code, footnotes, links. */
export function mixedCorpus(bytes) {
  const next = random(42);
  const parts = [];
  let size = 0;
  for (let n = 1; size < bytes; n++) {
    const part = section(next, n);
    parts.push(part);
    size += part.length + 1;
  }
  return parts.join('\n');
}

function noteSection(next, n) {
  const lines = [];
  if (n % 4 === 1) lines.push(`## Part ${n} ${sentence(next, 2).slice(0, -1)}`, '');
  lines.push(
    `${sentence(next, 9)} A note[^a${n}], another[^b${n}] and the first again[^a${n}]. ` + `${sentence(next, 6)} An aside^[${sentence(next, 4)}] closes it.`,
    '',
  );
  lines.push(`- [x] ${sentence(next, 4)}`, `- [ ] ${sentence(next, 3).slice(0, -1)} with a note[^c${n}].`, `- [X] ${sentence(next, 5)}`, '');
  lines.push('| Item | Count | State |', '|:-----|------:|:-----:|');
  for (let row = 0; row < 3; row++) lines.push(`| ${words[(n + row) % words.length]} | ${n * 3 + row} | ${sentence(next, 2)} |`);
  lines.push('');
  lines.push(`[^a${n}]: ${sentence(next, 7)}`, `[^b${n}]: ${sentence(next, 5)}`, '');
  lines.push(`[^c${n}]: ${sentence(next, 6)}`, '', `    ${sentence(next, 4)}`, '');
  return lines.join('\n');
}

/**
 * About `bytes` characters dense with footnotes (references, repeated references, inline
 * footnotes and definitions of two paragraphs), task lists and tables.
 */
export function noteCorpus(bytes) {
  const next = random(7);
  const parts = [];
  let size = 0;
  for (let n = 1; size < bytes; n++) {
    const part = noteSection(next, n);
    parts.push(part);
    size += part.length + 1;
  }
  return parts.join('\n');
}

/** `count` paragraphs with one footnote each, and their definitions at the end. */
export function footnoteCorpus(count) {
  const body = [];
  const definitions = [];
  for (let n = 1; n <= count; n++) {
    body.push(`Paragraph ${n} with a reference[^f${n}].`, '');
    definitions.push(`[^f${n}]: Footnote ${n}.`);
  }
  return `${body.join('\n')}\n${definitions.join('\n')}\n`;
}
