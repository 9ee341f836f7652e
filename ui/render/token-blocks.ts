import type { Env, MarkdownIt, Token } from 'markdown-it';
import { BLOCK_KINDS, LIST_PART_CHARS, type BlockKind, type BlockTable, type ListCut } from './block-table';

// Line marks as the converter writes them: inside a tag, so text (which never holds a raw
// "<") cannot match. Read here, beside the converter, never on the page.
const lineMark = /<[^<>]*?\sdata-(?:task-)?line="(?=\d)/g;
const idPattern = /\sid="([^"]*)"/g;
// A tag or a comment in raw HTML; quoted attribute values may hold ">".
const markup = /<!--[\s\S]*?-->|<(\/?)([A-Za-z][^\s/>]*)((?:[^>"']|"[^"]*"|'[^']*')*)>/g;
const voidElements = new Set(['area', 'base', 'br', 'col', 'embed', 'hr', 'img', 'input', 'link', 'meta', 'source', 'track', 'wbr']);

/** How many elements a raw HTML block leaves open (negative when it closes ones opened before). */
function openedElements(html: string): number {
  let depth = 0;
  markup.lastIndex = 0;
  for (let match = markup.exec(html); match; match = markup.exec(html)) {
    const [, closing, tagName, attributes] = match;
    if (tagName === undefined || voidElements.has(tagName.toLowerCase()) || attributes.endsWith('/')) continue;
    depth += closing ? -1 : 1;
  }
  return depth;
}

function kindOf(token: Token): BlockKind {
  switch (token.type) {
    case 'heading_open':
      return 'heading';
    case 'hr':
      return 'rule';
    case 'bullet_list_open':
    case 'ordered_list_open':
    case 'footnote_block_open':
      return 'list';
    case 'fence':
    case 'code_block':
    case 'math_block':
      return 'code';
    case 'table_open':
      return 'table';
    default:
      return 'text';
  }
}

const listOpenings = new Set(['bullet_list_open', 'ordered_list_open', 'footnote_block_open']);
const itemOpenings = new Set(['list_item_open', 'footnote_open']);

interface Range {
  from: number;
  to: number;
}

/**
 * The opening tags of each part of a long list cut at `items` (token indices of the items
 * each part starts with, the first part's included): the list opened again with `start`
 * carrying the numbers on, and without its id and line mark, which stay with the first part.
 */
function partOpenings(md: MarkdownIt, open: Token, itemsBefore: number[]): { openings: string[]; closing: string } {
  const roles = itemsBefore.map((_, index) => (index === 0 ? 'first' : index === itemsBefore.length - 1 ? 'last' : 'middle'));
  if (open.type === 'footnote_block_open') {
    const openings = roles.map((role, index) => {
      const start = index === 0 ? '' : ` start="${itemsBefore[index] + 1}"`;
      const rule = index === 0 ? '<hr class="footnotes-sep">\n' : '';
      return `${rule}<section class="footnotes" data-list-part="${role}">\n<ol class="footnotes-list"${start} data-list-part="${role}">\n`;
    });
    return { openings, closing: '</ol>\n</section>\n' };
  }
  const first = Number(open.attrGet('start') ?? 1);
  const openings = roles.map((role, index) => {
    const copy = Object.assign(Object.create(Object.getPrototypeOf(open) as object) as Token, open);
    copy.attrs = (open.attrs ?? []).filter(([name]) => index === 0 || (name !== 'id' && name !== 'data-line' && name !== 'start'));
    if (index > 0 && open.type === 'ordered_list_open') copy.attrs.push(['start', String(first + itemsBefore[index])]);
    copy.attrs.push(['data-list-part', role]);
    return md.renderer.renderToken([copy], 0, md.options);
  });
  return { openings, closing: `</${open.tag}>\n` };
}

/**
 * Renders a token stream as the converter's renderer does, and cuts the HTML at its
 * top-level token boundaries: each block is one top-level construct (raw HTML that leaves
 * elements open runs on until they are closed, so each block is whole for the sanitizer),
 * with its kind, text length, rows, first source line and ids, the offsets of its line marks,
 * and long lists cut between their items. A part of a document converted apart starts with
 * the `openBefore` elements the parts before left open: its first block carries on their
 * last one. `openAfter` is how many it leaves open.
 */
export function renderBlocks(
  md: MarkdownIt,
  tokens: Token[],
  env: Env,
  listPartChars = LIST_PART_CHARS,
  openBefore = 0,
): { html: string; blocks: BlockTable; openAfter: number } {
  const { renderer, options } = md;
  const rules = renderer.rules;
  const table: BlockTable = { starts: [], kinds: [], textLengths: [], rows: [], lines: [], ids: [], idBlocks: [], marks: [], lists: [] };
  const ranges: Range[] = [];
  let html = '';
  let depth = 0;
  let openHtml = openBefore;
  let itemOffsets: { at: number; token: number }[] = [];
  for (let index = 0; index < tokens.length; index++) {
    const token = tokens[index];
    if (table.starts.length === 0 && openHtml > 0) startBlock(index, 'text');
    if (depth === 0 && token.nesting >= 0 && openHtml <= 0) {
      finishList();
      openHtml = 0;
      startBlock(index, kindOf(token));
    }
    const block = table.starts.length - 1;
    ranges[block].to = index + 1;
    if (table.lines[block] < 0 && token.map) table.lines[block] = token.map[0];
    if (depth === 1 && token.nesting === 1 && itemOpenings.has(token.type) && listOpenings.has(tokens[ranges[block].from].type)) {
      itemOffsets.push({ at: html.length, token: index });
      if (table.kinds[block] === BLOCK_KINDS.indexOf('list')) table.rows[block] += 1;
    }
    if (token.type === 'tr_open') table.rows[block] += 1;
    if (token.type === 'html_block') openHtml += openedElements(token.content);
    if (token.type === 'inline' || token.type === 'fence' || token.type === 'code_block' || token.type === 'math_block') {
      table.textLengths[block] += token.content.length;
    }
    if (token.type === 'fence' || token.type === 'code_block' || token.type === 'math_block') {
      table.rows[block] += token.content.split('\n').length;
    }
    const rule = rules[token.type];
    if (token.type === 'inline') html += renderer.renderInline(token.children ?? [], options, env);
    else if (rule) html += rule(tokens, index, options, env, renderer);
    else html += renderer.renderToken(tokens, index, options);
    depth += token.nesting;
  }
  finishList();

  function startBlock(index: number, kind: BlockKind): void {
    const { map } = tokens[index];
    table.starts.push(html.length);
    table.kinds.push(BLOCK_KINDS.indexOf(kind));
    table.textLengths.push(0);
    table.rows.push(0);
    table.lines.push(map ? map[0] : -1);
    ranges.push({ from: index, to: index + 1 });
  }

  // A footnote's item has no line map: its first paragraph has.
  function firstLine(from: number): number {
    for (let index = from; index < tokens.length && index < from + 4; index++) {
      const { map } = tokens[index];
      if (map) return map[0];
    }
    return -1;
  }

  // A long list's parts start at its items, every `listPartChars` or so.
  function finishList(): void {
    const block = table.starts.length - 1;
    const items = itemOffsets;
    itemOffsets = [];
    if (block < 0 || items.length < 2) return;
    const start = table.starts[block];
    if (html.length - start <= listPartChars) return;
    const open = tokens[ranges[block].from];
    const cuts: number[] = [];
    const cutLines: number[] = [];
    const itemsBefore = [0];
    let last = start;
    items.forEach(({ at, token }, index) => {
      if (index > 0 && at - last >= listPartChars) {
        cuts.push(at);
        cutLines.push(firstLine(token));
        itemsBefore.push(index);
        last = at;
      }
    });
    if (cuts.length === 0) return;
    const { openings, closing } = partOpenings(md, open, itemsBefore);
    const cut: ListCut = { block, body: items[0].at, cuts, cutLines, openings, closing };
    table.lists.push(cut);
  }

  for (const match of html.matchAll(lineMark)) table.marks.push(match.index + match[0].length);
  const seen = new Set<string>();
  table.starts.forEach((start, block) => {
    const piece = html.slice(start, table.starts[block + 1] ?? html.length);
    for (const [, id] of piece.matchAll(idPattern)) {
      if (seen.has(id)) continue;
      seen.add(id);
      table.ids.push(id);
      table.idBlocks.push(block);
    }
  });
  return { html, blocks: table, openAfter: Math.max(0, openHtml) };
}
