import { describe, expect, test } from 'vitest';
import { expandAll, expandLevels, initialExpansion, revealNode, visibleRows } from '../tree-expansion';
import { treeKeyAction } from '../tree-keys';
import { TreeViewState } from '../tree-view-state.svelte';
import { xmlNodeAtOffset, xmlTreeRules } from './expansion';
import { xmlPath } from './node-path';
import { xmlOutline } from './outline';
import { parseXml } from './parse';
import { childCountText, collapsedText, leafRowText, shownAttributes } from './row-text';
import { searchXml } from './search';
import { xmlCountsText } from './status-texts';
import { xmlSummary } from './summary';
import { nodeStarting, xmlIndexOf } from './test-index';
import { XmlKind } from './tree';
import { nodeName, type XmlIndex } from './xml-index';
import { writeXml } from './write-tree';

const rows = (text: string, open: (index: XmlIndex) => ReadonlySet<number>) => {
  const index = xmlIndexOf(text);
  return [...visibleRows(xmlTreeRules, index.tree, open(index))].map((id) => xmlPath(index, id));
};

describe('XML paths', () => {
  const index = xmlIndexOf('<?pi a?><catalog><list><item/><item/><!--c--></list><p>x<![CDATA[y]]>z<?t?><?t?><?u?></p><one><!--only--></one></catalog>');
  test.each([
    ['<?pi', '/processing-instruction(pi)'],
    ['<list', '/catalog/list'],
    ['<item/><!', '/catalog/list/item[2]'],
    ['<!--c', '/catalog/list/comment()'],
    ['x<!', '/catalog/p/text()[1]'],
    ['<![CDATA', '/catalog/p/text()[2]'],
    ['z<?', '/catalog/p/text()[3]'],
    ['<?t?><?u', '/catalog/p/processing-instruction(t)[2]'],
    ['<?u', '/catalog/p/processing-instruction(u)'],
    ['<!--only', '/catalog/one/comment()'],
  ])('the node at %s has the path %s', (start, path) => {
    expect(xmlPath(index, nodeStarting(index, start))).toBe(path);
  });
});

test('a separating space leaves the counts, the outline and element paths as they were', () => {
  const view = (text: string) => {
    const index = xmlIndexOf(text);
    const elements = [...index.tree.type.keys()].filter((id) => index.tree.type[id] === XmlKind.Element);
    const { elements: count, attributes, depth } = xmlSummary(text, parseXml(text));
    const outline = xmlOutline(index).map((entry) => entry.text);
    return { count, attributes, depth, outline, paths: elements.map((id) => xmlPath(index, id)) };
  };
  expect(view('<doc><p n="1"><b>x</b> <i>y</i></p><p/></doc>')).toEqual(view('<doc><p n="1"><b>x</b><i>y</i></p><p/></doc>'));
});

describe('XML tree rows', () => {
  const doc = '<!--top--><root><a><b/></a><c/></root>';

  test.each([
    ['collapse all leaves only the top-level rows', () => new Set<number>(), ['/comment()', '/root']],
    ['level 1 opens the root element alone', (i: XmlIndex) => expandLevels(xmlTreeRules, i.tree, 1), ['/comment()', '/root', '/root/a', '/root/c']],
    ['expand all opens every node with children', (i: XmlIndex) => expandAll(xmlTreeRules, i.tree), ['/comment()', '/root', '/root/a', '/root/a/b', '/root/c']],
  ])('%s', (_, open, expected) => {
    expect(rows(doc, open)).toEqual(expected);
  });

  test('a small tree opens whole; a tree over 500 nodes opens only its root element', () => {
    const small = xmlIndexOf(doc);
    expect(initialExpansion(xmlTreeRules, small)).toEqual(expandAll(xmlTreeRules, small.tree));
    const large = xmlIndexOf(`<!--x--><r>${'<a><b/></a>'.repeat(300)}</r>`);
    expect([...initialExpansion(xmlTreeRules, large)]).toEqual([large.tree.root]);
  });

  test('revealing a node opens its ancestors up to the root element, never the Document', () => {
    const index = xmlIndexOf(doc);
    const b = nodeStarting(index, '<b');
    expect([...revealNode(xmlTreeRules, index.tree, new Set(), b)].sort()).toEqual([index.tree.root, nodeStarting(index, '<a')].sort());
  });

  test('ArrowLeft on a top-level row stays there instead of selecting the Document', () => {
    const index = xmlIndexOf(doc);
    const visible = visibleRows(xmlTreeRules, index.tree, new Set());
    expect(treeKeyAction('ArrowLeft', index, visible, new Set(), index.tree.root, 10, xmlTreeRules)).toEqual({ select: index.tree.root });
  });

  test('an edit keeps the open elements and the selection by path', () => {
    const before = xmlIndexOf('<r><a><x/></a><b><y/></b></r>');
    const state = new TreeViewState(xmlTreeRules, before.text.length);
    state.show(before);
    state.collapseAll();
    state.select(nodeStarting(before, '<y'), true);
    const after = xmlIndexOf('<r><new/><a><x/></a><b><y/></b></r>');
    state.show(after);
    expect(xmlPath(after, state.selected)).toBe('/r/b/y');
    expect([...state.expanded].map((id) => xmlPath(after, id)).sort()).toEqual(['/r', '/r/b']);
  });
});

describe('XML tree state across a new version of the text', () => {
  const paths = (index: XmlIndex, ids: Iterable<number>) => [...ids].map((id) => xmlPath(index, id)).sort();
  // Walks down by element name, so that a wide list is not numbered once per member.
  const idOf = (index: XmlIndex, path: string) => {
    let id = 0;
    for (const [depth, step] of path.split('/').slice(1).entries()) {
      const prefix = path
        .split('/')
        .slice(0, depth + 2)
        .join('/');
      let child = index.tree.firstChild[id];
      while (child >= 0 && !(nodeName(index, child) === step.replace(/\[\d+\]$/, '') && xmlPath(index, child) === prefix)) child = index.tree.nextSibling[child];
      if (child < 0) throw new Error(`no node at ${path}`);
      id = child;
    }
    return id;
  };
  const many = (count: number) => '<i/>'.repeat(count);

  // Each case collapses all, opens `open` and selects `selected` in the first text, then takes the second.
  test.each([
    ['a node kept keeps its state', '<r><a><x/></a><b><y/></b></r>', ['/r', '/r/a'], '/r/a/x', '<r><new><z/></new><a><x/></a><b><y/></b></r>', ['/r', '/r/a'], '/r/a/x'],
    ['a node gone loses its state', '<r><a><x/></a><b><y/></b></r>', ['/r', '/r/a', '/r/b'], '/r/a/x', '<r><a>text</a><b><y/></b></r>', ['/r', '/r/a', '/r/b'], null],
    [
      'a renamed element is another node',
      '<r><a><x/></a><b><y/></b><shut><s/></shut></r>',
      ['/r', '/r/a', '/r/b'],
      '/r/a/x',
      '<r><c><x/></c><b><y/></b><shut><s/></shut></r>',
      ['/r', '/r/b'],
      null,
    ],
    [
      'a list grown from one item keeps that item',
      '<r><item><v/></item><shut><s/></shut></r>',
      ['/r', '/r/item'],
      '/r/item/v',
      '<r><item><v/></item><item><v/></item><shut><s/></shut></r>',
      ['/r', '/r/item[1]'],
      '/r/item[1]/v',
    ],
    [
      'a grown list keeps its items by number and leaves the new ones closed',
      '<r><item><v/></item><item><v/></item></r>',
      ['/r', '/r/item[2]'],
      '/r/item[2]/v',
      '<r><item><v/></item><item><v/></item><item><v/></item></r>',
      ['/r', '/r/item[2]'],
      '/r/item[2]/v',
    ],
    [
      'a tree too large to open whole keeps its state too',
      `<r>${many(50_000)}<a><b/></a></r>`,
      ['/r', '/r/a'],
      '/r/a/b',
      `<r>${many(50_001)}<a><b/></a></r>`,
      ['/r', '/r/a'],
      '/r/a/b',
    ],
  ])('%s', (_, before, open, selected, after, stillOpen, stillSelected) => {
    const first = xmlIndexOf(before);
    const state = new TreeViewState(xmlTreeRules, first.text.length);
    state.show(first);
    state.collapseAll();
    for (const path of open) state.toggle(idOf(first, path));
    state.select(idOf(first, selected));
    const second = xmlIndexOf(after);
    state.show(second);
    expect(paths(second, state.expanded)).toEqual([...stillOpen].sort());
    expect(state.selected < 0 ? null : xmlPath(second, state.selected)).toBe(stillSelected);
  });
});

describe('XML row texts', () => {
  test('text is collapsed, trimmed and cut to 300 characters', () => {
    expect(collapsedText('  a \n\t b  ')).toBe('a b');
    expect(collapsedText('x'.repeat(301))).toBe(`${'x'.repeat(300)}…`);
  });

  test.each([
    ['<r><![CDATA[ a  b ]]></r>', '<![CDATA[', '<![CDATA[a b]]>'],
    ['<r><!-- note --></r>', '<!--', '<!--note-->'],
    ['<r><?go  fast  now?></r>', '<?go', '<?go fast now?>'],
    ['<r>a &amp; &#x42;</r>', 'a', 'a & B'],
    ['<r><b/> <c/></r>', ' ', '(white space)'],
    ['<r><b/>&#32;<c/></r>', '&#32;', '(white space)'],
  ])('%s shows as %s…', (text, start, shown) => {
    const index = xmlIndexOf(text);
    const row = leafRowText(index, nodeStarting(index, start));
    expect(row.open + row.body + row.close).toBe(shown);
  });

  test('an element with ten long attributes shows the first few, then the overflow mark', () => {
    const attributes = Array.from({ length: 10 }, (_, i) => `a${i}="${'v'.repeat(100)}"`).join(' ');
    const index = xmlIndexOf(`<r ${attributes}/>`);
    const shown = shownAttributes(index, index.tree.root);
    expect(shown.map((a) => a.name)).toEqual(['a0', 'a1', 'a2', '…']);
    expect(shown[3].value).toBeNull();
  });

  test('attribute values are decoded', () => {
    const index = xmlIndexOf('<r t="a &lt; b"/>');
    expect(shownAttributes(index, index.tree.root)).toEqual([{ name: 't', value: 'a < b' }]);
  });

  test.each([
    [1, '1 child'],
    [2, '2 children'],
  ])('%i gives %s', (n, text) => expect(childCountText(n)).toBe(text));

  test('the status counts use singular words for exactly one', () => {
    const summary = { wellFormed: true, error: null, elements: 1, attributes: 2, depth: 1, bytes: 0, building: false };
    expect(xmlCountsText(summary, 'en')).toBe('1 element · 2 attributes · depth 1');
  });
});

describe('writing XML out', () => {
  test.each<[string, string, 2 | 4 | 'tab' | null, string]>([
    ['element-only content is re-indented', '<r><a><b/></a></r>', 2, '<r>\n  <a>\n    <b/>\n  </a>\n</r>\n'],
    ['tabs indent with tabs', '<r>\n <a/>\n</r>', 'tab', '<r>\n\t<a/>\n</r>\n'],
    ['minify removes spacing between elements', '<r>\n  <a>\n    <b/>\n  </a>\n</r>\n', null, '<r><a><b/></a></r>'],
    [
      'mixed content stays as it was while its ancestors are re-indented',
      '<doc><body><p>Some <b>bold</b>  text</p></body></doc>',
      2,
      '<doc>\n  <body>\n    <p>Some <b>bold</b>  text</p>\n  </body>\n</doc>\n',
    ],
    [
      'xml:space="preserve" copies the element whole, in Format and Minify',
      '<r><k xml:space="preserve">\n <a/>\n</k></r>',
      null,
      '<r><k xml:space="preserve">\n <a/>\n</k></r>',
    ],
    [
      'declaration, DOCTYPE and a comment before the root are four items',
      '<?xml version="1.0"?><!DOCTYPE r><!-- c --><r><a/></r>',
      4,
      '<?xml version="1.0"?>\n<!DOCTYPE r>\n<!-- c -->\n<r>\n    <a/>\n</r>\n',
    ],
    ['a leading byte-order mark stays', '\ufeff<r><a/></r>', 2, '\ufeff<r>\n  <a/>\n</r>\n'],
    ['comments among elements get their own lines', '<r><a/><!--x--><?p d?></r>', 2, '<r>\n  <a/>\n  <!--x-->\n  <?p d?>\n</r>\n'],
  ])('%s', (_, text, indent, written) => {
    expect(writeXml(xmlIndexOf(text), indent)).toBe(written);
  });

  // Spacing within a line separates words; spacing that breaks the line is indentation.
  test.each<[string, string, 2 | null, string]>([
    ['a space between inline elements is kept by Minify', '<p><b>x</b> <i>y</i></p>', null, '<p><b>x</b> <i>y</i></p>'],
    ['a tab between inline elements is kept by Minify', '<p><b>x</b>\t<i>y</i></p>', null, '<p><b>x</b>\t<i>y</i></p>'],
    ['spaces before and after an inline element are kept', '<p> <b>x</b>  </p>', null, '<p> <b>x</b>  </p>'],
    ['a paragraph with a separating space is copied whole by Format', '<doc><p><b>x</b> <i>y</i></p></doc>', 2, '<doc>\n  <p><b>x</b> <i>y</i></p>\n</doc>\n'],
    [
      'a separating space copies its element whole, inner indentation included',
      '<doc><p><b>x</b> <i>\n  <u>y</u>\n</i></p></doc>',
      null,
      '<doc><p><b>x</b> <i>\n  <u>y</u>\n</i></p></doc>',
    ],
    ['indentation is still removed by Minify', '<r>\n  <a/>  \n\t<b/>\n</r>', null, '<r><a/><b/></r>'],
    ['indentation with CR breaks is indentation too', '<r>\r\n  <a/>\r  <b/></r>', null, '<r><a/><b/></r>'],
    ['indentation is still re-indented by Format', '<r>\n      <a/>\n<b/></r>', 2, '<r>\n  <a/>\n  <b/>\n</r>\n'],
  ])('%s', (_, text, indent, written) => {
    expect(writeXml(xmlIndexOf(text), indent)).toBe(written);
  });

  test('a deep tree writes without exhausting the stack', () => {
    const depth = 20_000;
    const index = xmlIndexOf(`${'<a>'.repeat(depth)}${'</a>'.repeat(depth)}`);
    expect(writeXml(index, null)).toBe(index.text);
  });
});

describe('finding nodes', () => {
  const index = xmlIndexOf('<root><Item code="X&amp;Y">Café</Item><!--cafe note--><?cafe-pi data?><![CDATA[&amp;]]></root>');

  test.each([
    ['item', ['<Item']],
    ['x&y', ['<Item']],
    ['code', ['<Item']],
    ['café', ['Café']],
    ['cafe', ['<!--cafe', '<?cafe']],
    ['&amp;', ['<![CDATA[']],
    ['nothing', []],
  ])('a search for %s finds %j', async (query, starts) => {
    const result = await searchXml(index, query, { now: () => 0, pause: async () => {} }, () => false);
    expect(result?.matches).toEqual(starts.map((start) => nodeStarting(index, start)));
  });

  test.each([
    [0, '<root'],
    [6, '<Item'],
    [30, 'Café'],
  ])('offset %i selects the node starting %s', (offset, start) => {
    expect(xmlNodeAtOffset(index, offset)).toBe(nodeStarting(index, start));
  });

  test('an offset at the very end is outside every node', () => {
    expect(xmlNodeAtOffset(index, index.text.length)).toBe(0);
  });
});
