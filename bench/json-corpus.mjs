// Deterministic JSON texts for the JSON benchmarks.

/** A mix of records like an API dump: nested objects, arrays, strings with escapes, numbers, literals. */
export function namedRecords(bytes) {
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
export function shortKeyRecords(bytes) {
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

/** Cities of the records: most files of names and places are not pure ASCII. */
const CITIES = ['Oslo', 'Tromsø', 'Bergen', 'Zürich', 'Kraków', 'Lyon', 'Malmö', 'São Paulo'];

/** Records of about 170 bytes, like an API dump, just under `bytes` in UTF-8: the file the program opens in its JSON benchmark. */
export function cityRecords(bytes) {
  const parts = ['[\n'];
  let length = 2;
  for (let i = 0; ; i++) {
    const record = `${i === 0 ? '' : ',\n'}  {"id": ${i}, "name": "User ${i}", "active": ${i % 3 === 0}, "score": ${(i * 1.37).toFixed(2)}, "tags": ["alpha", "beta"], "address": {"city": "${CITIES[i % CITIES.length]}", "geo": [59.91, 10.75]}, "note": null}`;
    const recordBytes = Buffer.byteLength(record);
    if (length + recordBytes + 3 > bytes) break;
    parts.push(record);
    length += recordBytes;
  }
  parts.push('\n]\n');
  return parts.join('');
}
