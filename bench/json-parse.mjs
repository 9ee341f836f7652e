// JSON parser benchmark: prints figures, asserts nothing. Run from the repository root:
//   node bench/json-parse.mjs        (SIZE_MB=n sets both texts' size, default 76 and 25; ROUNDS=n the runs, default 5)
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { build } from 'vite';
import { benchFigures } from './figures.mjs';
import { time, timeSideBySide } from './timing.mjs';

const root = fileURLToPath(new URL('..', import.meta.url));
const sizeMb = process.env.SIZE_MB === undefined ? undefined : Number(process.env.SIZE_MB);
const rounds = Number(process.env.ROUNDS ?? 5);

/** A mix of records like an API dump: nested objects, arrays, strings with escapes, numbers, literals. */
function namedRecords(bytes) {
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

/**
 * Flat records of keys of one to four letters, small integers, booleans and nulls, one a line as
 * a logger or `JSON.stringify` writes them: most nodes are short scalars, so the work per node
 * and per key weighs more than scanning.
 */
function shortKeyRecords(bytes) {
  const parts = ['[\n'];
  let length = 2;
  for (let i = 0; length < bytes; i++) {
    const record =
      `{"id":${i % 100000},"ts":${i % 86400},"lvl":${i % 7},"ok":${i % 5 !== 0},"err":${i % 11 === 0 ? 1 : null},` +
      `"n":${(i * 37) % 1000},"dx":${-(i % 13)},"flag":${i % 4 === 0},"prev":null,"cnt":${i % 3}}`;
    parts.push(i === 0 ? record : `,\n${record}`);
    length += record.length + 2;
  }
  parts.push('\n]\n');
  return parts.join('');
}

const texts = [
  { name: 'records with names and nesting', make: namedRecords, defaultMb: 76, key: 'named' },
  { name: 'short-key records of numbers and literals', make: shortKeyRecords, defaultMb: 25, key: 'short-key' },
];

// The modules are bundled as the program ships them: the development server's module runner
// turns every use of an import into a property read through a getter, which the hot loop would pay.
const outDir = await mkdtemp(join(tmpdir(), 'nivra-json-bench-'));
try {
  await build({
    root,
    configFile: false,
    logLevel: 'error',
    build: {
      ssr: true,
      outDir,
      target: 'es2022',
      minify: true,
      rollupOptions: {
        input: { parse: join(root, 'ui/viewers/json/parse.ts'), index: join(root, 'ui/viewers/json/json-index.ts') },
        output: { entryFileNames: '[name].mjs', chunkFileNames: '[name].mjs' },
      },
    },
  });
  const { parseJson } = await import(pathToFileURL(join(outDir, 'parse.mjs')).href);
  const { buildJsonIndex } = await import(pathToFileURL(join(outDir, 'index.mjs')).href);
  const figure = benchFigures('json-parse');
  for (const { name, make, defaultMb, key } of texts) {
    const text = make((sizeMb ?? defaultMb) * 1024 * 1024);
    const result = parseJson(text);
    if (!result.ok) throw new Error(result.error.message);
    const { tree } = result;
    const arrays = [tree.type, tree.start, tree.end, tree.parent, tree.firstChild, tree.nextSibling, tree.childCount, tree.keyStart, tree.keyEnd, tree.depth];
    const treeBytes = arrays.reduce((sum, array) => sum + array.byteLength, 0);
    // While building, the store holds each node's kind, span and key token (17 bytes) for up to twice the nodes it needs; the finished tree is made beside it.
    const capacity = Math.max(16, Math.floor(text.length / 8) + 16);
    let peakCapacity = capacity;
    while (peakCapacity < tree.count) peakCapacity *= 2;

    console.log(`JSON text of ${name}: ${(text.length / 1024 / 1024).toFixed(1)} MB, ${tree.count.toLocaleString('en-US')} nodes; median of ${rounds} runs after one warm-up, parser and JSON.parse taking turns, garbage collected before each (Node ${process.versions.node}, V8 ${process.versions.v8})`);
    const [parseTime, nativeTime] = await timeSideBySide([() => parseJson(text), () => JSON.parse(text)], rounds);
    const indexTime = time(() => buildJsonIndex(text, tree), rounds);
    console.log(`  JSON.parse                     ${nativeTime.wall.toFixed(0).padStart(7)} ms   (CPU ${nativeTime.cpu.toFixed(0)} ms)`);
    console.log(`  parseJson                      ${parseTime.wall.toFixed(0).padStart(7)} ms   ${(parseTime.wall / nativeTime.wall).toFixed(2)} × JSON.parse (goal ≤ 1.5 ×)   (CPU ${parseTime.cpu.toFixed(0)} ms, ${(parseTime.cpu / nativeTime.cpu).toFixed(2)} ×)`);
    console.log(`  buildJsonIndex                 ${indexTime.toFixed(0).padStart(7)} ms`);
    console.log(`  tree bytes per node            ${(treeBytes / tree.count).toFixed(1).padStart(7)} B    (goal ≤ 40 B)`);
    console.log(`  store while building, per node ${(((peakCapacity * 17) + treeBytes) / tree.count).toFixed(1).padStart(7)} B    (growable store plus the finished tree)`);
    figure(`${key}-json-parse-ms`, nativeTime.wall);
    figure(`${key}-parse-json-ms`, parseTime.wall);
    figure(`${key}-parse-json-to-json-parse`, parseTime.wall / nativeTime.wall);
    figure(`${key}-parse-json-to-json-parse-cpu`, parseTime.cpu / nativeTime.cpu);
    figure(`${key}-build-json-index-ms`, indexTime);
    figure(`${key}-tree-bytes-per-node`, treeBytes / tree.count);
  }
} finally {
  await rm(outDir, { recursive: true, force: true });
}
