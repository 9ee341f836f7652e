import { expect, test } from 'vitest';
import { xmlOutline, outlineLabel, outlineNode } from './outline';
import { parseXml } from './parse';
import { buildXmlIndex, type XmlIndex } from './xml-index';

function index(text: string): XmlIndex {
  const result = parseXml(text);
  if (!result.ok) throw new Error(result.error.message);
  return buildXmlIndex(text, result.tree);
}

test('the root’s child elements, then theirs, with labels and lines', () => {
  const ix = index('<!--c--><r>\n<a id="1" key="k"><x/>text<!--n--><y name="n"/></a>\n<b/></r>');
  expect(xmlOutline(ix)).toEqual([
    { id: 'xml-3', text: 'a (id="1")', level: 1, line: 1, pseudo: false },
    { id: 'xml-4', text: 'x', level: 2, line: 1, pseudo: false },
    { id: 'xml-7', text: 'y (name="n")', level: 2, line: 1, pseudo: false },
    { id: 'xml-8', text: 'b', level: 1, line: 2, pseudo: false },
  ]);
});

test('500 entries at most: the first level first, then 50 children each while the budget lasts', () => {
  const group = `<g>${'<c/>'.repeat(60)}</g>`;
  const few = xmlOutline(index(`<r>${group.repeat(3)}</r>`));
  expect([few.length, few.filter((entry) => entry.level === 2).length]).toEqual([153, 150]);
  const many = xmlOutline(index(`<r>${group.repeat(490)}</r>`));
  expect([many.length, many.filter((entry) => entry.level === 1).length]).toEqual([500, 490]);
  expect(many.slice(0, 12).map((entry) => entry.level)).toEqual([1, ...Array(10).fill(2), 1]);
  const wide = xmlOutline(index(`<r>${'<c/>'.repeat(600)}</r>`));
  expect([wide.length, wide.every((entry) => entry.level === 1)]).toEqual([500, true]);
});

test.each([
  ['the first id, name or key as written', '<a class="x" name="&amp;n" id="i"/>', 'a (name="&amp;n")'],
  ['a key', '<a type="t" key="k"/>', 'a (key="k")'],
  ['a type without id, name or key', '<mime-type class="c" type="application/pdf"/>', 'mime-type (type="application/pdf")'],
  ['the first attribute otherwise', '<a class="x" lang="en"/>', 'a (class="x")'],
  ['no namespace declaration', '<a xmlns="urn:x" xmlns:p="urn:p" p:ref="r"/>', 'a (p:ref="r")'],
  ['only a namespace declaration', '<a xmlns="urn:x"/>', 'a'],
  ['no attributes', '<b/>', 'b'],
  ['an empty value', '<a id=""/>', 'a (id="")'],
  ['a value of 48 characters', `<a id="${'x'.repeat(48)}"/>`, `a (id="${'x'.repeat(48)}")`],
  ['a longer value, cut', `<a id="${'x'.repeat(49)}"/>`, `a (id="${'x'.repeat(47)}…")`],
  ['a value cut between whole characters', `<a id="${'😀'.repeat(60)}"/>`, `a (id="${'😀'.repeat(47)}…")`],
  ['a value over several lines', '<a id="one\n   two"/>', 'a (id="one two")'],
])('label with %s', (_, element, label) => {
  expect(outlineLabel(index(`<r>${element}</r>`), 2)).toBe(label);
});

test.each([
  { id: 'xml-2', node: 2 },
  { id: 'xml-1', node: 1 },
  { id: 'xml-0', node: null },
  { id: 'xml-3', node: null },
  { id: 'json-1', node: null },
  { id: 'xml-1a', node: null },
])('outline id $id is node $node', ({ id, node }) => {
  expect(outlineNode(index('<r><a/></r>'), id)).toBe(node);
});
