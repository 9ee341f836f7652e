// JSON parser benchmark: prints figures, asserts nothing. Run from the repository root:
//   node bench/json-parse.mjs        (SIZE_MB=n sets every generated text's size, default 76, 25 and 100; ROUNDS=n the runs, default 5;
//                                     JSON_TEST_SUITE=folder the JSONTestSuite's test_parsing folder, default ../shared/corpora/json-test-suite/test_parsing)
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { mkdtemp, rm } from 'node:fs/promises';
import { cpus, loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { build } from 'vite';
import { cityRecords, namedRecords, shortKeyRecords } from './json-corpus.mjs';
import { benchFigures } from './figures.mjs';
import { timeSideBySide } from './timing.mjs';

const root = fileURLToPath(new URL('..', import.meta.url));
const sizeMb = process.env.SIZE_MB === undefined ? undefined : Number(process.env.SIZE_MB);
const rounds = Number(process.env.ROUNDS ?? 5);
const suite = process.env.JSON_TEST_SUITE ?? join(root, '../shared/corpora/json-test-suite/test_parsing');

const texts = [
  { name: 'records with names and nesting', make: namedRecords, defaultMb: 76, key: 'named' },
  { name: 'short-key records of numbers and literals', make: shortKeyRecords, defaultMb: 25, key: 'short-key' },
  { name: 'records with non-ASCII city names (the file of the 100 MB opening benchmark)', make: cityRecords, defaultMb: 100, key: 'city' },
];

const machine = () =>
  `${cpus().length} cores, load average ${loadavg()
    .map((load) => load.toFixed(1))
    .join(' ')}`;

/** Bytes of the buffers behind the arrays: a view of a larger buffer counts it whole. */
function bufferBytes(arrays) {
  return [...new Set(arrays.map((array) => array.buffer))].reduce((sum, buffer) => sum + buffer.byteLength, 0);
}

function ratios(ours, native) {
  return `${(ours.wall / native.wall).toFixed(2)} × JSON.parse (goal ≤ 1.5 ×)   (CPU ${ours.cpu.toFixed(0)} ms, ${(ours.cpu / native.cpu).toFixed(2)} ×)`;
}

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
        input: { parse: join(root, 'ui/viewers/json/parse.ts'), parsed: join(root, 'ui/viewers/json/parsed.ts') },
        output: { entryFileNames: '[name].mjs', chunkFileNames: '[name].mjs' },
      },
    },
  });
  const { parseJson } = await import(pathToFileURL(join(outDir, 'parse.mjs')).href);
  const { parseAndIndex } = await import(pathToFileURL(join(outDir, 'parsed.mjs')).href);
  console.log(`Node ${process.versions.node}, V8 ${process.versions.v8}; ${machine()} at the start`);
  console.log(`Each figure: median of ${rounds} runs after one warm-up; JSON.parse, parseJson and parseJson with the index take turns, garbage collected before each`);
  const figure = benchFigures('json-parse');
  for (const { name, make, defaultMb, key } of texts) {
    const text = make((sizeMb ?? defaultMb) * 1024 * 1024);
    const indexed = parseAndIndex(text);
    if (!indexed.ok) throw new Error(indexed.error.message);
    const { tree, lineStarts, position } = indexed;
    const tape = [tree.type, tree.start, tree.end, tree.keyStart, tree.keyEnd];
    const links = [tree.parent, tree.firstChild, tree.nextSibling, tree.childCount, tree.depth];
    // While parsing, the store holds each node's kind, span and key token (17 bytes) for up to twice the nodes it needs.
    const capacity = Math.max(16, Math.floor(text.length / 8) + 16);
    let peakCapacity = capacity;
    while (peakCapacity < tree.count) peakCapacity *= 2;

    console.log(`JSON text of ${name}: ${(text.length / 1024 / 1024).toFixed(1)} MB, ${tree.count.toLocaleString('en-US')} nodes`);
    const [native, parse, parseIndex] = await timeSideBySide([() => JSON.parse(text), () => parseJson(text), () => parseAndIndex(text)], rounds);
    console.log(`  JSON.parse                     ${native.wall.toFixed(0).padStart(7)} ms   (CPU ${native.cpu.toFixed(0)} ms)`);
    console.log(`  parseJson (the tape)           ${parse.wall.toFixed(0).padStart(7)} ms   ${ratios(parse, native)}`);
    console.log(
      `  parseJson with the index       ${parseIndex.wall.toFixed(0).padStart(7)} ms   ${ratios(parseIndex, native)}   (what the worker answers: links, positions, line starts)`,
    );
    console.log(
      `  tape and links, bytes per node ${((bufferBytes(tape) + bufferBytes(links)) / tree.count).toFixed(1).padStart(7)} B    (goal ≤ 40 B; tape ${(bufferBytes(tape) / tree.count).toFixed(1)} B)`,
    );
    console.log(
      `  index, bytes per node          ${((bufferBytes([position]) + lineStarts.byteLength) / tree.count).toFixed(1).padStart(7)} B    (positions and line starts)`,
    );
    console.log(
      `  store while parsing, per node  ${((peakCapacity * 17) / tree.count).toFixed(1).padStart(7)} B    (the growable store; kept as the tape when at least three quarters full)`,
    );
    console.log(`  ${machine()}`);
    figure(`${key}-json-parse-ms`, native.wall);
    figure(`${key}-parse-json-ms`, parse.wall);
    figure(`${key}-parse-json-to-json-parse`, parse.wall / native.wall);
    figure(`${key}-parse-json-with-index-to-json-parse`, parseIndex.wall / native.wall);
    figure(`${key}-tape-and-links-bytes-per-node`, (bufferBytes(tape) + bufferBytes(links)) / tree.count);
  }

  if (existsSync(suite)) {
    const files = readdirSync(suite)
      .filter((file) => file.startsWith('y_') && file.endsWith('.json'))
      .sort();
    const suiteTexts = files.map((file) => new TextDecoder('utf-8').decode(readFileSync(join(suite, file))));
    const each = (parse) => () => {
      for (let pass = 0; pass < 200; pass++) for (const text of suiteTexts) parse(text);
    };
    const [native, parse, parseIndex] = await timeSideBySide([each((text) => JSON.parse(text.replace(/^\uFEFF/, ''))), each(parseJson), each(parseAndIndex)], rounds);
    console.log(`JSONTestSuite's ${files.length} valid texts (y_), 200 passes over all of them`);
    console.log(`  JSON.parse                     ${native.wall.toFixed(0).padStart(7)} ms   (CPU ${native.cpu.toFixed(0)} ms)`);
    console.log(`  parseJson (the tape)           ${parse.wall.toFixed(0).padStart(7)} ms   ${ratios(parse, native)}`);
    console.log(`  parseJson with the index       ${parseIndex.wall.toFixed(0).padStart(7)} ms   ${ratios(parseIndex, native)}`);
    console.log(`  ${machine()}`);
    figure('suite-parse-json-to-json-parse', parse.wall / native.wall);
    figure('suite-parse-json-with-index-to-json-parse', parseIndex.wall / native.wall);
  } else {
    console.log(`JSONTestSuite skipped: ${suite} is absent (JSON_TEST_SUITE=folder names it)`);
  }
} finally {
  await rm(outDir, { recursive: true, force: true });
}
