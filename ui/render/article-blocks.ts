import { diffBlocks } from './block-diff';
import { splitBlocks } from './html-blocks';

/** One top-level block on screen: the HTML it was made from and the nodes that show it. */
interface Block {
  html: string;
  nodes: ChildNode[];
}

const markedSelector = '[data-line], [data-task-line]';

// Parsed nodes grouped the way `splitBlocks` cuts HTML: each element starts a block,
// anything else joins the block before it.
function groupNodes(nodes: Iterable<ChildNode>): ChildNode[][] {
  const groups: ChildNode[][] = [];
  for (const node of nodes) {
    if (node.nodeType === Node.ELEMENT_NODE || groups.length === 0) groups.push([node]);
    else groups[groups.length - 1].push(node);
  }
  return groups;
}

function pairBlocks(pieces: string[], groups: ChildNode[][]): Block[] | null {
  if (pieces.length !== groups.length) return null;
  return pieces.map((html, index) => ({ html, nodes: groups[index] }));
}

function moveMark(element: Element, name: string, delta: number): void {
  const value = element.getAttribute(name);
  if (value !== null) element.setAttribute(name, String(Number(value) + delta));
}

function shiftMarks(block: Block, delta: number): void {
  for (const node of block.nodes) {
    if (!(node instanceof Element)) continue;
    for (const element of [node, ...node.querySelectorAll(markedSelector)]) {
      moveMark(element, 'data-line', delta);
      moveMark(element, 'data-task-line', delta);
    }
  }
}

/**
 * The rendered HTML inside an element, kept as top-level blocks so that a new render
 * replaces only the blocks whose HTML changed. Blocks after an edit that only moved
 * their source lines are kept and get their line marks moved instead.
 */
export class ArticleBlocks {
  readonly #root: HTMLElement;
  #blocks: Block[] = [];

  constructor(root: HTMLElement) {
    this.#root = root;
  }

  /** Replaces everything with `html`; returns the elements placed. */
  replace(html: string): Element[] {
    this.#root.innerHTML = html;
    const nodes = [...this.#root.childNodes];
    // Should the parser disagree with the cut, the whole HTML stands as one block, which
    // only an identical render keeps.
    this.#blocks = pairBlocks(splitBlocks(html), groupNodes(nodes)) ?? (html === '' ? [] : [{ html, nodes }]);
    return [...this.#root.children];
  }

  /**
   * Shows `html`, keeping the blocks it shares with what is shown; `lineShift` is how many
   * lines the source gained since. Returns the elements placed, in order.
   */
  update(html: string, lineShift: number): Element[] {
    const shown = this.#blocks;
    const diff = diffBlocks(shown.map((block) => block.html), html, lineShift);
    const tailStart = shown.length - diff.tail.length;
    if (diff.head === tailStart && diff.middle.length === 0 && diff.tail.every(({ shift }) => shift === 0)) return [];
    const template = this.#root.ownerDocument.createElement('template');
    template.innerHTML = diff.middle.join('');
    const placed = pairBlocks(diff.middle, groupNodes([...template.content.childNodes]));
    if (!placed) return this.replace(html);
    for (const block of shown.slice(diff.head, tailStart)) for (const node of block.nodes) node.remove();
    this.#root.insertBefore(template.content, shown[tailStart]?.nodes[0] ?? null);
    const tail = diff.tail.map(({ html: moved, shift }, index) => {
      const block = shown[tailStart + index];
      if (shift !== 0) shiftMarks(block, shift);
      return { html: moved, nodes: block.nodes };
    });
    this.#blocks = [...shown.slice(0, diff.head), ...placed, ...tail];
    return placed.flatMap((block) => block.nodes.filter((node): node is Element => node instanceof Element));
  }
}
