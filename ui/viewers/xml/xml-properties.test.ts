import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import fc from 'fast-check';
import { afterAll, describe, expect, test } from 'vitest';
import { checkProperty } from '../../platform/property-check';
import { parseXml } from './parse';
import { xmlIndexOf } from './test-index';
import { XmlKind } from './tree';
import { decodedText, nodeAttributes, nodeContent, nodeName, type XmlIndex } from './xml-index';
import { writeXml } from './write-tree';

const name = fc.constantFrom('a', 'b', 'item', 'x-y', '_n', 'é', 'n.1');
const textUnit = fc.constantFrom('a', ' ', '\n', '\t', '&amp;', '&lt;', '&#x41;', '&#233;', 'é', '日', '>', '"', "'", ']');
const text = fc.string({ unit: textUnit, minLength: 1, maxLength: 8 }).map((chars) => chars.replace(/]]>/g, ']]&gt;'));
const attribute = fc.tuple(name, fc.string({ unit: textUnit, maxLength: 6 }));

const { element } = fc.letrec<{ element: string; node: string }>((tie) => ({
  node: fc.oneof(
    { depthSize: 'small' },
    text,
    text.map((inner) => `<!--${inner.replace(/-/g, '')}-->`),
    text.map((inner) => `<![CDATA[${inner.replace(/]]>/g, '')}]]>`),
    text.map((inner) => `<?pi ${inner.replace(/\?>/g, '')}?>`),
    tie('element'),
  ),
  element: fc
    .record({
      name,
      attributes: fc.uniqueArray(attribute, { selector: ([key]) => key, maxLength: 3 }),
      children: fc.array(tie('node'), { maxLength: 4 }),
      spaced: fc.boolean(),
    })
    .map(({ name: tag, attributes, children, spaced }) => {
      const attrs = attributes.map(([key, value]) => ` ${key}="${value.replace(/"/g, '&quot;')}"`).join('');
      if (children.length === 0) return `<${tag}${attrs}/>`;
      const gap = spaced ? '\n  ' : '';
      return `<${tag}${attrs}>${children.map((child) => gap + child).join('')}${gap && '\n'}</${tag}>`;
    }),
}));

const wellFormed = fc
  .tuple(fc.boolean(), fc.boolean(), element)
  .map(([declared, commented, root]) => `${declared ? '<?xml version="1.0" encoding="UTF-8"?>\n' : ''}${commented ? '<!-- c -->\n' : ''}${root}\n`);

const piece = fc.constantFrom('<', '>', '/', '&', ';', '"', "'", '=', ' ', 'a', '<!--', '-->', ']]>', '<![CDATA[', '?>', '&#0;', '&x;', '\u0001', '<a>', '</a>');

const edited = fc.tuple(wellFormed, fc.nat(), fc.nat(3), fc.array(piece, { maxLength: 3 })).map(([source, at, remove, pieces]) => {
  const start = at % (source.length + 1);
  return source.slice(0, start) + pieces.join('') + source.slice(start + remove);
});

const folder = mkdtempSync(join(tmpdir(), 'nivra-xml-properties-'));
afterAll(() => rmSync(folder, { recursive: true, force: true }));

/** Which texts libxml2 finds well-formed, asked in one run of xmllint for all of them. */
function libxml2Accepts(texts: readonly string[]): boolean[] {
  const files = texts.map((source, n) => {
    const file = join(folder, `${n}.xml`);
    writeFileSync(file, source);
    return file;
  });
  let errors = '';
  try {
    execFileSync('xmllint', ['--noout', '--nonet', ...files], { stdio: ['ignore', 'ignore', 'pipe'] });
  } catch (error) {
    errors = String((error as { stderr: Buffer }).stderr);
  }
  return files.map((file) => !errors.split('\n').some((line) => line.startsWith(`${file}:`)));
}

describe('the XML parser', () => {
  test('finds well-formed exactly the documents libxml2 does', () => {
    checkProperty(
      fc.property(fc.array(fc.oneof(wellFormed, edited), { minLength: 1, maxLength: 60 }), (texts) => {
        const accepted = libxml2Accepts(texts);
        expect(texts.map((source) => parseXml(source).ok)).toEqual(accepted);
      }),
      20,
    );
  });
});

/** Whether an element holds text, which Format copies as it stands. */
function holdsText(index: XmlIndex, id: number): boolean {
  const { tree } = index;
  for (let child = tree.firstChild[id]; child >= 0; child = tree.nextSibling[child]) {
    if (tree.type[child] === XmlKind.CData || (tree.type[child] === XmlKind.Text && /\S/.test(nodeContent(index, child)))) return true;
  }
  return false;
}

/** Every node in document order with its name, attributes and text; spacing between elements left out. */
function nodes(index: XmlIndex): string[] {
  const { tree } = index;
  const seen: string[] = [];
  for (let id = 1; id < tree.count; id++) {
    const kind = tree.type[id];
    if (kind === XmlKind.Text && !/\S/.test(nodeContent(index, id)) && !holdsText(index, tree.parent[id])) continue;
    const content = kind === XmlKind.Comment || kind === XmlKind.PI ? nodeContent(index, id) : decodedText(index, id);
    seen.push(JSON.stringify([kind, kind === XmlKind.Element || kind === XmlKind.PI ? nodeName(index, id) : '', nodeAttributes(index, id), content]));
  }
  return seen;
}

describe('Format and Minify', () => {
  test('change no element, attribute or text node', () => {
    checkProperty(
      fc.property(wellFormed, fc.constantFrom<2 | 4 | 'tab' | null>(2, 4, 'tab', null), (source, indent) => {
        const written = writeXml(xmlIndexOf(source), indent);
        expect(nodes(xmlIndexOf(written))).toEqual(nodes(xmlIndexOf(source)));
      }),
      500,
    );
  });
});
