import { diffBlocks } from './block-diff';
import { splitBlocks } from '../render/html-blocks';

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

/** A render on its way into the article, placed a slice at a time. */
export interface Placement {
  /** The elements placed so far, in order. */
  readonly placed: readonly Element[];
  /**
   * Places the next blocks, about `chars` characters of their HTML and at least one block;
   * returns whether any remain. Between steps the article is a consistent mix of the old
   * render and the new one, so a newer render may be placed against it at any point.
   */
  step(chars?: number): boolean;
}

const nothingToPlace: Placement = { placed: [], step: () => false };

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

  /**
   * Puts `nodes` in the page where `node` stands (`node` may be among them). When `node`
   * stands at the top level, its block holds them in its place, so that later renders still
   * find every block where they left it.
   */
  swap(node: ChildNode, nodes: readonly ChildNode[]): void {
    if (node.parentNode === this.#root) {
      const block = this.#blocks.find((candidate) => candidate.nodes.includes(node));
      if (block) {
        const index = block.nodes.indexOf(node);
        block.nodes = block.nodes.slice(0, index).concat(nodes, block.nodes.slice(index + 1));
      }
    }
    node.replaceWith(...nodes);
  }

  /** Replaces everything with `html`. */
  replace(html: string): Placement {
    this.#root.replaceChildren();
    this.#blocks = [];
    return this.#placement(html, 0, splitBlocks(html), null);
  }

  /**
   * Shows `html`, keeping the blocks it shares with what is shown; `lineShift` is how many
   * lines the source gained since.
   */
  update(html: string, lineShift: number): Placement {
    const shown = this.#blocks;
    const diff = diffBlocks(shown.map((block) => block.html), html, lineShift);
    const tailStart = shown.length - diff.tail.length;
    if (diff.head === tailStart && diff.middle.length === 0 && diff.tail.every(({ shift }) => shift === 0)) return nothingToPlace;
    for (const block of shown.slice(diff.head, tailStart)) for (const node of block.nodes) node.remove();
    const tail = diff.tail.map(({ html: moved, shift }, index) => {
      const block = shown[tailStart + index];
      if (shift !== 0) shiftMarks(block, shift);
      return { html: moved, nodes: block.nodes };
    });
    this.#blocks = [...shown.slice(0, diff.head), ...tail];
    return this.#placement(html, diff.head, diff.middle, tail[0]?.nodes[0] ?? null);
  }

  // Inserts `pieces` before `before`, as block `at` onwards; `html` is the whole render.
  #placement(html: string, at: number, pieces: string[], before: ChildNode | null): Placement {
    const placed: Element[] = [];
    let next = 0;
    const step = (chars = Infinity): boolean => {
      if (next >= pieces.length) return false;
      let end = next + 1;
      for (let length = pieces[next].length; end < pieces.length && length + pieces[end].length <= chars; end++) {
        length += pieces[end].length;
      }
      const slice = pieces.slice(next, end);
      const template = this.#root.ownerDocument.createElement('template');
      template.innerHTML = slice.join('');
      const blocks = pairBlocks(slice, groupNodes([...template.content.childNodes]));
      if (!blocks) {
        this.#replaceAtOnce(html);
        placed.length = 0;
        for (const child of this.#root.children) placed.push(child);
        next = pieces.length;
        return false;
      }
      this.#root.insertBefore(template.content, before);
      this.#blocks = [...this.#blocks.slice(0, at + next), ...blocks, ...this.#blocks.slice(at + next)];
      for (const block of blocks) for (const node of block.nodes) if (node instanceof Element) placed.push(node);
      next = end;
      return next < pieces.length;
    };
    return { placed, step };
  }

  // Should the parser disagree with the cut, the whole HTML stands as one block, which only
  // an identical render keeps.
  #replaceAtOnce(html: string): void {
    this.#root.innerHTML = html;
    const nodes = [...this.#root.childNodes];
    this.#blocks = pairBlocks(splitBlocks(html), groupNodes(nodes)) ?? (html === '' ? [] : [{ html, nodes }]);
  }
}
