// JSON parser benchmark: prints figures, asserts nothing. Run from the repository root:
//   node bench/json-parse.mjs        (SIZE_MB=n sets the text size, default 76; ROUNDS=n the runs, default 3)
import { fileURLToPath } from 'node:url';
import { createServer } from 'vite';
import { time } from './timing.mjs';

const root = fileURLToPath(new URL('..', import.meta.url));
const sizeMb = Number(process.env.SIZE_MB ?? 76);
const rounds = Number(process.env.ROUNDS ?? 3);

/** A mix of records like an API dump: nested objects, arrays, strings with escapes, numbers, literals. */
function corpus(bytes) {
  const parts = ['[\n'];
  let length = 2;
  for (let i = 0; length < bytes; i++) {
    const record =
      `  {"id": ${i}, "name": "User \\"${i}\\" \\u00e9", "active": ${i % 3 === 0}, "score": ${(i * 1.37).toFixed(2)}e-1,` +
      ` "tags": ["alpha", "beta", "gamma"], "address": {"city": "Oslo", "zip": "${1000 + (i % 9000)}", "geo": [59.91, 10.75]},` +
      ` "note": null}`;
    parts.push(i === 0 ? record : `,\n${record}`);
    length += record.length + 2;
  }
  parts.push('\n]\n');
  return parts.join('');
}

const server = await createServer({ root, configFile: false, logLevel: 'error', server: { middlewareMode: true, hmr: false }, appType: 'custom' });
try {
  const { parseJson } = await server.ssrLoadModule('/ui/viewers/json/parse.ts');
  const { buildJsonIndex } = await server.ssrLoadModule('/ui/viewers/json/json-index.ts');
  const text = corpus(sizeMb * 1024 * 1024);
  const result = parseJson(text);
  if (!result.ok) throw new Error(result.error.message);
  const { tree } = result;
  const arrays = [tree.type, tree.start, tree.end, tree.parent, tree.firstChild, tree.nextSibling, tree.childCount, tree.keyStart, tree.keyEnd, tree.depth];
  const treeBytes = arrays.reduce((sum, array) => sum + array.byteLength, 0);
  // While building, the store may hold twice the nodes it needs before the final exact copy.
  const capacity = Math.max(16, Math.floor(text.length / 8) + 16);
  let peakCapacity = capacity;
  while (peakCapacity < tree.count) peakCapacity *= 2;

  console.log(`JSON text: ${(text.length / 1024 / 1024).toFixed(1)} MB, ${tree.count.toLocaleString('en-US')} nodes; median of ${rounds} runs after one warm-up (Node ${process.versions.node}, V8 ${process.versions.v8})`);
  const parseTime = time(() => parseJson(text), rounds);
  const nativeTime = time(() => JSON.parse(text), rounds);
  const indexTime = time(() => buildJsonIndex(text, tree), rounds);
  console.log(`  JSON.parse                     ${nativeTime.toFixed(0).padStart(7)} ms`);
  console.log(`  parseJson                      ${parseTime.toFixed(0).padStart(7)} ms   ${(parseTime / nativeTime).toFixed(2)} × JSON.parse (goal ≤ 1.5 ×)`);
  console.log(`  buildJsonIndex                 ${indexTime.toFixed(0).padStart(7)} ms`);
  console.log(`  tree bytes per node            ${(treeBytes / tree.count).toFixed(1).padStart(7)} B    (goal ≤ 40 B)`);
  console.log(`  store while building, per node ${(((peakCapacity * 37) + treeBytes) / tree.count).toFixed(1).padStart(7)} B    (growable store plus the exact copy)`);
} finally {
  await server.close();
}
