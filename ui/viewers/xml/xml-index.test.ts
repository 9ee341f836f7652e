import { describe, expect, test } from 'vitest';
import { parseXml } from './parse';
import {
  XML_NAMESPACE,
  buildXmlIndex,
  decodeReferences,
  decodedText,
  lineOf,
  namespaceOf,
  nodeAttributes,
  nodeContent,
  nodeLine,
  nodeName,
  rawSource,
  type XmlIndex,
} from './xml-index';

function index(text: string): XmlIndex {
  const result = parseXml(text);
  if (!result.ok) throw new Error(result.error.message);
  return buildXmlIndex(text, result.tree);
}

/** The first node whose source starts with `source`. */
function nodeAt(ix: XmlIndex, source: string): number {
  const offset = ix.text.indexOf(source);
  for (let id = 1; id < ix.tree.count; id++) if (ix.tree.start[id] === offset) return id;
  throw new Error(`no node at ${source}`);
}

describe('the index', () => {
  const ix = index('<r>\n  <a/>\n  <b/>\n  x\n</r>');

  test('positions among siblings and line starts', () => {
    expect([...ix.position]).toEqual([0, 0, 0, 1, 2]);
    expect([...ix.lineStarts]).toEqual([0, 4, 11, 18, 22]);
  });

  test.each([
    { offset: 0, line: 0 },
    { offset: 3, line: 0 },
    { offset: 4, line: 1 },
    { offset: 21, line: 3 },
    { offset: 22, line: 4 },
    { offset: 999, line: 4 },
  ])('offset $offset is on line $line', ({ offset, line }) => {
    expect(lineOf(ix, offset)).toBe(line);
  });

  test('a node’s line is the line of its start', () => {
    expect([nodeLine(ix, 1), nodeLine(ix, 2), nodeLine(ix, 3)]).toEqual([0, 1, 2]);
  });
});

describe('node operations', () => {
  const text = '<r a="1 &amp; 2" b=\'&x;\'>t &lt;&#65;&#x42;&e;<![CDATA[&amp;]]><!--c--><?pi  d?><i>u</i></r>';
  const ix = index(`<!DOCTYPE r [<!ENTITY e "v"><!ENTITY x "w">]>${text}`);

  test('names, attributes, contents and sources', () => {
    const root = ix.tree.root;
    const pi = nodeAt(ix, '<?pi');
    expect([nodeName(ix, root), nodeName(ix, pi), nodeName(ix, nodeAt(ix, 't &'))]).toEqual(['r', 'pi', '']);
    expect(nodeAttributes(ix, root)).toEqual([
      { name: 'a', value: '1 &amp; 2' },
      { name: 'b', value: '&x;' },
    ]);
    expect([nodeContent(ix, pi), nodeContent(ix, nodeAt(ix, '<!--')), nodeContent(ix, 0)]).toEqual(['d', 'c', '']);
    expect(rawSource(ix, nodeAt(ix, '<i>'))).toBe('<i>u</i>');
  });

  test('decoded text: references in text replaced, CDATA as is, elements gather their text', () => {
    expect(decodedText(ix, nodeAt(ix, 't &'))).toBe('t <AB&e;');
    expect(decodedText(ix, nodeAt(ix, '<![CDATA['))).toBe('&amp;');
    expect(decodedText(ix, ix.tree.root)).toBe('t <AB&e;&amp;u');
    expect(decodedText(ix, 0)).toBe('t <AB&e;&amp;u');
    expect([decodedText(ix, nodeAt(ix, '<!--')), decodedText(ix, nodeAt(ix, '<?pi'))]).toEqual(['', '']);
  });

  test.each([
    { raw: 'a &quot;b&apos; &gt; &#x1F600;&#10;', decoded: 'a "b\' > \u{1F600}\n' },
    { raw: '&nbsp; & &#xZZ; &#x110000;', decoded: '&nbsp; & &#xZZ; &#x110000;' },
  ])('decodeReferences($raw)', ({ raw, decoded }) => {
    expect(decodeReferences(raw)).toBe(decoded);
  });
});

describe('namespaceOf', () => {
  const ix = index('<r xmlns="urn:d" xmlns:p="urn:p&amp;1"><p:a><b xmlns=""><c/><xml:d/><p:e xmlns:p="urn:q"/></b></p:a></r>');
  test.each([
    { node: '<r', uri: 'urn:d' },
    { node: '<p:a', uri: 'urn:p&1' },
    { node: '<b', uri: null },
    { node: '<c', uri: null },
    { node: '<xml:d', uri: XML_NAMESPACE },
    { node: '<p:e', uri: 'urn:q' },
  ])('$node resolves to $uri', ({ node, uri }) => {
    expect(namespaceOf(ix, nodeAt(ix, node))).toBe(uri);
  });
});
