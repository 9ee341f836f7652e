import { describe, expect, test } from 'vitest';
import { parseXml } from './parse';
import { XmlKind, type XmlTree } from './tree';

function tree(text: string): XmlTree {
  const result = parseXml(text);
  if (!result.ok) throw new Error(`expected ${JSON.stringify(text)} to parse: ${result.error.message}`);
  return result.tree;
}

function error(text: string) {
  const result = parseXml(text);
  if (result.ok) throw new Error(`expected ${JSON.stringify(text)} to fail`);
  return result.error;
}

const unknownEntity = (ref: string) => `Unknown entity “&${ref};”. XML only knows &lt; &gt; &amp; &quot; &apos; (and entities declared in the file’s DOCTYPE).`;

describe('parseXml errors', () => {
  const cases: { text: string; message: string; offset: number; line?: number; column?: number }[] = [
    { text: '</', message: 'The file ended where an element name after “</” was expected.', offset: 2 },
    { text: '<a></ a>', message: 'Expected an element name after “</”, but found “ ”.', offset: 5 },
    { text: '<a b="1" =x/>', message: 'Expected an attribute name, but found “=”.', offset: 9 },
    { text: '<?', message: 'The file ended where a processing-instruction target was expected.', offset: 2 },
    { text: '<?1x?><a/>', message: 'Expected a processing-instruction target, but found “1”.', offset: 2 },
    { text: '<:a/>', message: '“:a” isn’t a valid element name: a prefix and a name must both be present, separated by one colon.', offset: 1 },
    { text: '<a:/>', message: '“a:” isn’t a valid element name: a prefix and a name must both be present, separated by one colon.', offset: 1 },
    { text: '<a x:y:z="1"/>', message: '“x:y:z” isn’t a valid attribute name: a prefix and a name must both be present, separated by one colon.', offset: 3 },
    { text: '<a>AT&T</a>', message: 'An & must start a reference such as &amp; (write &amp; for a literal &).', offset: 5 },
    { text: '<a>&a b;</a>', message: 'An & must start a reference such as &amp; (write &amp; for a literal &).', offset: 3 },
    { text: '<a>&1;</a>', message: 'An & must start a reference such as &amp; (write &amp; for a literal &).', offset: 3 },
    { text: '<a>x &amp</a>;', message: 'An & must start a reference such as &amp; (write &amp; for a literal &).', offset: 5 },
    { text: '<a>&#1;</a>', message: '“&#1;” isn’t a valid character reference.', offset: 3 },
    { text: '<a>&#X41;</a>', message: '“&#X41;” isn’t a valid character reference.', offset: 3 },
    { text: '<a>&#xD800;</a>', message: '“&#xD800;” isn’t a valid character reference.', offset: 3 },
    { text: '<a>&#x110000;</a>', message: '“&#x110000;” isn’t a valid character reference.', offset: 3 },
    { text: '<a>&#99999999999999999999;</a>', message: '“&#99999999999999999999;” isn’t a valid character reference.', offset: 3 },
    { text: '<a>&#;</a>', message: '“&#;” isn’t a valid character reference.', offset: 3 },
    { text: '<a>&#12a;</a>', message: '“&#12a;” isn’t a valid character reference.', offset: 3 },
    { text: '<a>&#xFFFE;</a>', message: '“&#xFFFE;” isn’t a valid character reference.', offset: 3 },
    { text: '<a>&nbsp;</a>', message: unknownEntity('nbsp'), offset: 3 },
    { text: '<a b="&copy;"/>', message: unknownEntity('copy'), offset: 6 },
    { text: '<a b="x<y"/>', message: 'A “<” can’t appear inside an attribute value (write &lt;).', offset: 7 },
    { text: '<a>\u0001</a>', message: 'This character isn’t allowed in XML (code 1).', offset: 3 },
    { text: '<a b="\u000b"/>', message: 'This character isn’t allowed in XML (code 11).', offset: 6 },
    { text: '<a><!--\uffff--></a>', message: 'This character isn’t allowed in XML (code 65535).', offset: 7 },
    { text: '<a><![CDATA[\u0000]]></a>', message: 'This character isn’t allowed in XML (code 0).', offset: 12 },
    { text: '<a><?pi \ufffe?></a>', message: 'This character isn’t allowed in XML (code 65534).', offset: 8 },
    { text: '\f<a/>', message: 'This character isn’t allowed in XML (code 12).', offset: 0 },
    { text: '<a>x ]]> y</a>', message: '“]]>” isn’t allowed in text (write ]]&gt;).', offset: 5 },
    { text: ' \n x<a/>', message: 'Text can’t appear before the root element.', offset: 3, line: 2, column: 2 },
    { text: '\u00a0<a/>', message: 'Text can’t appear before the root element.', offset: 0 },
    { text: '<a/>\n&amp;', message: 'Text can’t appear after the root element.', offset: 5, line: 2, column: 1 },
    { text: '<a></a', message: 'Expected “>” to close </a>.', offset: 6 },
    { text: '<a></a x>', message: 'Expected “>” to close </a>.', offset: 7 },
    { text: '</a>', message: '</a> closes an element that was never opened.', offset: 0 },
    { text: '<a/></a>', message: '</a> closes an element that was never opened.', offset: 4 },
    { text: '<a>\n<b>\n</a>', message: '</a> doesn’t match <b> opened on line 2.', offset: 8, line: 3, column: 1 },
    { text: '<a><!-- x</a>', message: 'The comment isn’t closed with “-->”.', offset: 3 },
    { text: '<a><!-- x -- y --></a>', message: '“--” isn’t allowed inside a comment.', offset: 10 },
    { text: '<a><!-- x---></a>', message: '“--” isn’t allowed inside a comment.', offset: 9 },
    { text: '<![CDATA[x]]><a/>', message: 'CDATA sections are only allowed inside the root element.', offset: 0 },
    { text: '<a><![CDATA[x</a>', message: 'The CDATA section isn’t closed with “]]>”.', offset: 3 },
    { text: '<!DOCTYPE a><!DOCTYPE a><a/>', message: 'Only one DOCTYPE is allowed.', offset: 12 },
    { text: '<a/><!DOCTYPE a>', message: 'The DOCTYPE must come before the root element.', offset: 4 },
    { text: '<a><!DOCTYPE a></a>', message: 'The DOCTYPE must come before the root element.', offset: 3 },
    { text: '<a><!ELEMENT a ANY></a>', message: 'Expected a comment (<!-- -->) or a CDATA section here.', offset: 3 },
    { text: '<a><!- x --></a>', message: 'Expected a comment (<!-- -->) or a CDATA section here.', offset: 3 },
    { text: '<?a:b x?><a/>', message: 'A processing-instruction target can’t contain a colon.', offset: 2 },
    { text: '\n<?xml version="1.0"?><a/>', message: 'The XML declaration (<?xml …?>) is only allowed at the very start of the file.', offset: 1, line: 2, column: 1 },
    { text: '<a><?XmL x?></a>', message: 'The XML declaration (<?xml …?>) is only allowed at the very start of the file.', offset: 3 },
    { text: '<a><?pi x</a>', message: 'The processing instruction isn’t closed with “?>”.', offset: 3 },
    { text: '<a><?pi/x?></a>', message: 'Expected a space after the processing-instruction target.', offset: 7 },
    { text: '<a/><', message: 'The file ended after “<”.', offset: 4 },
    { text: '<a>1 < 2</a>', message: '“<” must start a tag; write &lt; for a literal “<”.', offset: 5 },
    { text: '<a/>\n<b/>', message: 'An XML file has exactly one root element; <b> is a second one.', offset: 5, line: 2, column: 1 },
    { text: '<a b="1"', message: 'The file ended inside the <a> tag.', offset: 0 },
    { text: '<a b', message: 'The file ended inside the <a> tag.', offset: 0 },
    { text: '<a b = ', message: 'The file ended inside the <a> tag.', offset: 0 },
    { text: '<a b="1"c="2"/>', message: 'Attributes must be separated by spaces.', offset: 8 },
    { text: '<a b="1" b=\'2\'/>', message: 'The attribute “b” appears twice on <a>.', offset: 9 },
    { text: '<a xmlns:p="u" p:b="1" p:b="2"/>', message: 'The attribute “p:b” appears twice on <a>.', offset: 23 },
    { text: '<a b c="1"/>', message: 'Expected “=” after the attribute name “b”.', offset: 5 },
    { text: '<a b=1/>', message: 'The value of “b” must be in quotes.', offset: 5 },
    { text: '<a b="1/>', message: 'The value of “b” is missing its closing quote.', offset: 5 },
    { text: '<a xmlns:p=""/>', message: 'The namespace prefix “p” can’t be declared with an empty value.', offset: 3 },
    { text: '<p:a/>', message: 'The namespace prefix “p” isn’t declared (add xmlns:p="…").', offset: 1 },
    { text: '<a q:b="1"/>', message: 'The namespace prefix “q” isn’t declared (add xmlns:q="…").', offset: 3 },
    { text: '<r><a xmlns:p="u"/><p:b/></r>', message: 'The namespace prefix “p” isn’t declared (add xmlns:p="…").', offset: 20 },
    { text: '<a>\n <b>', message: 'The file ended before <b> (opened on line 2) was closed.', offset: 8, line: 2, column: 5 },
    { text: '', message: 'The file is empty: there is no XML content.', offset: 0 },
    { text: ' \n\t\r\n', message: 'The file is empty: there is no XML content.', offset: 5, line: 3, column: 1 },
    { text: '\uFEFF', message: 'The file is empty: there is no XML content.', offset: 1 },
    { text: '<!-- only -->', message: 'The file has no root element.', offset: 13 },
    { text: '<?xml version="1.0"?>\n', message: 'The file has no root element.', offset: 22, line: 2, column: 1 },
    { text: '<?xml version="1.0"<a/>', message: 'The XML declaration isn’t closed with “?>”.', offset: 0 },
    { text: '<?xml encoding="UTF-8" version="1.0"?><a/>', message: 'The XML declaration must start with a version, like <?xml version="1.0"?>.', offset: 0 },
    { text: '<?xml version="2.0"?><a/>', message: 'The XML declaration must start with a version, like <?xml version="1.0"?>.', offset: 0 },
    { text: '\uFEFF<?xml?><a/>', message: 'The XML declaration must start with a version, like <?xml version="1.0"?>.', offset: 1 },
    {
      text: '<?xml version="1.0" standalone="yes" encoding="UTF-8"?><a/>',
      message: 'The XML declaration may only contain version, encoding and standalone, in that order.',
      offset: 0,
    },
    { text: '<?xml version="1.0" standalone="maybe"?><a/>', message: 'The XML declaration may only contain version, encoding and standalone, in that order.', offset: 0 },
    { text: '<?xml version="1.0" encoding="8bit"?><a/>', message: 'The XML declaration may only contain version, encoding and standalone, in that order.', offset: 0 },
    { text: '<!DOCTYPE a [ <!ENTITY x "]>"> <a/>', message: 'The file ended inside the DOCTYPE.', offset: 0 },
    { text: '<!DOCTYPE a [ <!-- ]> --> ]', message: 'The file ended inside the DOCTYPE.', offset: 0 },
    { text: '<!DOCTYPE a [ <!ENTITY % p "x"> ]><a>&p;</a>', message: unknownEntity('p'), offset: 37 },
    { text: '<?xml version="1.0" standalone="yes"?><!DOCTYPE a SYSTEM "a.dtd"><a>&e;</a>', message: unknownEntity('e'), offset: 68 },
  ];

  test.each(cases)('$message in $text', ({ text, message, offset, line, column }) => {
    expect(error(text)).toEqual({ message, offset, line: line ?? 1, column: column ?? offset + 1 });
  });
});

describe('parseXml accepts', () => {
  test.each([
    '<a/>',
    '\uFEFF<?xml version="1.0" encoding="UTF-16"?>\n<a/>\n',
    "<?xml version = '1.1' encoding = \"ISO-8859-1\" standalone = 'no' ?><a/>",
    '<?xml version="1.0"?><?xml-stylesheet href="s.css"?><a/>',
    '<a><!----></a>',
    '<a><![CDATA[<x>&y; ]]]]></a>',
    '<a>]]</a>',
    '<a b="&lt;&gt;&amp;&quot;&apos;&#60;&#x3C;&#x10FFFF;" c=\'"\'>&#9;&#xa;&#13;</a>',
    '<!DOCTYPE a [ <!ENTITY e "x"> <!ENTITY\n\tf \'y\'> ]><a b="&e;">&f;</a>',
    '<!DOCTYPE a SYSTEM "a.dtd"><a>&undeclared;</a>',
    '<!DOCTYPE a [ <!ENTITY % p SYSTEM "p.ent"> %p; ]><a>&fromP;</a>',
    '<!DOCTYPE a [ <?pi don\'t ]> ?> <!-- it\'s "> ]> --> <!ATTLIST a b CDATA "]>"> ]><a/>',
    '<a xmlns="u" xmlns:p="v" p:b="1" xml:lang="en"><p:c p:b="2" b="3"/></a>',
    '<a xmlns:p="u" xmlns:q="u" p:b="1" q:b="2"/>',
    '<a><p:b xmlns:p="u"><p:c/></p:b></a>',
    '<a\n  b="1"\n  c="2"\n/>',
    '<a>\u{1F600}\uD800</a>',
    '<a></a >',
    '<é·-.:x xmlns:é·-.="u"/>',
  ])('%j', (text) => {
    expect(parseXml(text)).toMatchObject({ ok: true });
  });
});

describe('the tree', () => {
  test('nodes in document order with spans, names, contents and links', () => {
    const text = '<?xml version="1.0"?>\n<!--c-->\n<r a="1" b=\'2\'>\n  <e/>\n  text &amp; more<![CDATA[d]]><?p  data?>\n</r>\n<?q?>';
    const t = tree(text);
    const at = (s: string) => text.indexOf(s);
    expect(t.count).toBe(8);
    expect([...t.type]).toEqual([XmlKind.Document, XmlKind.Comment, XmlKind.Element, XmlKind.Element, XmlKind.Text, XmlKind.CData, XmlKind.PI, XmlKind.PI]);
    expect([...t.parent]).toEqual([-1, 0, 0, 2, 2, 2, 2, 0]);
    expect([...t.depth]).toEqual([0, 1, 1, 2, 2, 2, 2, 1]);
    expect([...t.childCount]).toEqual([3, 0, 4, 0, 0, 0, 0, 0]);
    expect([...t.firstChild]).toEqual([1, -1, 3, -1, -1, -1, -1, -1]);
    expect([...t.nextSibling]).toEqual([-1, 2, 7, 4, 5, 6, -1, -1]);
    expect([t.start[0], t.end[0], t.contentStart[0], t.nameStart[0]]).toEqual([0, text.length, -1, -1]);
    expect([t.start[1], t.end[1], t.contentStart[1], t.contentEnd[1]]).toEqual([at('<!--'), at('\n<r'), at('c-->'), at('-->')]);
    expect([t.start[2], t.end[2], t.contentStart[2], t.contentEnd[2]]).toEqual([at('<r'), at('\n<?q'), at('\n  <e'), at('</r>')]);
    expect(text.slice(t.nameStart[2], t.nameEnd[2])).toBe('r');
    expect([t.attrFirst[2], t.attrCount[2], t.selfClosing[2]]).toEqual([0, 2, 0]);
    expect([t.start[3], t.end[3], t.contentStart[3], t.contentEnd[3], t.selfClosing[3], t.attrCount[3]]).toEqual([
      at('<e/>'),
      at('<e/>') + 4,
      at('<e/>') + 4,
      at('<e/>') + 4,
      1,
      0,
    ]);
    expect(text.slice(t.start[4], t.end[4])).toBe('\n  text &amp; more');
    expect(text.slice(t.contentStart[4], t.contentEnd[4])).toBe('\n  text &amp; more');
    expect(text.slice(t.contentStart[5], t.contentEnd[5])).toBe('d');
    expect(text.slice(t.nameStart[6], t.nameEnd[6])).toBe('p');
    expect(text.slice(t.contentStart[6], t.contentEnd[6])).toBe('data');
    expect(text.slice(t.start[7], t.end[7])).toBe('<?q?>');
    expect([t.contentStart[7], t.contentEnd[7]]).toEqual([text.length - 2, text.length - 2]);
    expect(t.attributes).toBe(2);
    expect([0, 1].map((a) => [text.slice(t.attrNameStart[a], t.attrNameEnd[a]), text.slice(t.attrValueStart[a], t.attrValueEnd[a])])).toEqual([
      ['a', '1'],
      ['b', '2'],
    ]);
    expect([t.root, t.elements, t.declStart, t.declEnd, t.doctypeStart, t.doctypeEnd]).toEqual([2, 2, 0, at('\n<!--'), -1, -1]);
  });

  test('the DOCTYPE is recorded, not a node, and a leading mark is skipped', () => {
    const text = '\uFEFF<!DOCTYPE r [<!ENTITY e "v">]>\n<r/>';
    const t = tree(text);
    expect([t.count, t.root, t.declStart, t.doctypeStart, t.doctypeEnd]).toEqual([2, 1, -1, 1, text.indexOf('\n')]);
  });

  test('white space that breaks the line makes no nodes; a lone element has depth 1', () => {
    const t = tree(' <a>\n  <b/>\r\n\t</a> ');
    expect([t.count, [...t.depth], [...t.childCount]]).toEqual([3, [0, 1, 2], [1, 1, 0]]);
  });

  test.each([
    ['between inline elements', '<p><b/> <i/></p>', ' '],
    ['alone in an element', '<p>\t </p>', '\t '],
    ['before a child element', '<p> <b/>\n</p>', ' '],
  ])('white space within a line %s is a text node', (_, text, run) => {
    const t = tree(text);
    const texts = [...t.type.keys()].filter((id) => t.type[id] === XmlKind.Text);
    expect(texts.map((id) => text.slice(t.contentStart[id], t.contentEnd[id]))).toEqual([run]);
  });

  test('white space before and after the root element stays outside the tree', () => {
    expect(tree(' \t<r/> ').count).toBe(2);
  });

  test('deep nesting needs no call stack', () => {
    const depth = 100_000;
    const t = tree('<a>'.repeat(depth) + '</a>'.repeat(depth));
    expect([t.count, t.elements, t.depth[depth]]).toEqual([depth + 1, depth, depth]);
  });

  test('many nodes and attributes grow the store', () => {
    const items = Array.from({ length: 3000 }, (_, n) => `<i n="${n}" m="x"/>`).join('');
    const t = tree(`<r>${items}</r>`);
    expect([t.count, t.attributes, t.childCount[1]]).toEqual([3002, 6000, 3000]);
    expect(t.attrValueEnd.length).toBe(6000);
  });

  test('many attributes on one element are still checked for duplicates', () => {
    const names = Array.from({ length: 40 }, (_, n) => `a${n}="v"`);
    expect(tree(`<r ${names.join(' ')}/>`).attributes).toBe(40);
    expect(error(`<r ${names.join(' ')} a33="w"/>`).message).toBe('The attribute “a33” appears twice on <r>.');
  });

  test('a billion laughs is answered without expanding anything', () => {
    const entities = ['<!ENTITY lol "lol">'];
    for (let n = 1; n <= 9; n++) entities.push(`<!ENTITY lol${n} "${`&lol${n === 1 ? '' : n - 1};`.repeat(10)}">`);
    const text = `<?xml version="1.0"?>\n<!DOCTYPE lolz [\n ${entities.join('\n ')}\n]>\n<lolz>&lol9;</lolz>`;
    const t = tree(text);
    expect([t.count, t.elements]).toEqual([3, 1]);
    expect(text.slice(t.contentStart[2], t.contentEnd[2])).toBe('&lol9;');
  });
});
