// A deterministic XML corpus for the XML parser benchmark.

/**
 * About `chars` characters of well-formed XML: a namespaced catalogue of records with
 * attributes, nested elements, text with references, CDATA sections, comments and processing
 * instructions. Self-contained, so the benchmark can also run its source inside the page.
 */
export function xmlCorpus(chars: number): string {
  let state = 7;
  const next = () => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return state / 2 ** 32;
  };
  const words = 'alpha beta gamma delta parser offset element attribute namespace record value index title'.split(' ');
  const sentence = (count: number) => {
    const out: string[] = [];
    for (let i = 0; i < count; i++) out.push(words[Math.floor(next() * words.length)]);
    return out.join(' ');
  };
  const parts = ['<?xml version="1.0" encoding="UTF-8"?>\n<!-- generated catalogue -->\n', '<catalog xmlns="urn:nivra:catalog" xmlns:m="urn:nivra:meta" version="2">\n'];
  let size = parts[0].length + parts[1].length;
  for (let n = 0; size < chars - 40; n++) {
    const record =
      `  <record id="r${n}" m:kind="${words[n % words.length]}" price="${(next() * 1000).toFixed(2)}">\n` +
      `    <title lang="en">${sentence(4)} &amp; ${sentence(2)}</title>\n` +
      `    <m:tags><tag>${words[n % 7]}</tag><tag>${words[(n + 3) % 11]}</tag></m:tags>\n` +
      (n % 5 === 0 ? `    <note><![CDATA[raw <text> & ${sentence(3)}]]></note>\n` : '') +
      (n % 9 === 0 ? `    <!-- ${sentence(5)} -->\n    <?render mode="full"?>\n` : '') +
      `    <body>${sentence(12)} &lt;${n}&gt; ${sentence(6)}<em>${sentence(2)}</em>.</body>\n` +
      `    <empty flag="yes"/>\n` +
      `  </record>\n`;
    parts.push(record);
    size += record.length;
  }
  parts.push('</catalog>\n');
  return parts.join('');
}
