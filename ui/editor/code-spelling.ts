import { syntaxTree } from '@codemirror/language';
import type { EditorState, Extension, Range } from '@codemirror/state';
import { Decoration, EditorView, ViewPlugin, type DecorationSet, type ViewUpdate } from '@codemirror/view';

/**
 * The Markdown syntax nodes whose text is not prose: code blocks (fenced, with their info
 * string, and indented), inline code, and addresses (link targets and autolinks).
 */
const NOT_PROSE = new Set(['FencedCode', 'CodeBlock', 'InlineCode', 'URL', 'Autolink']);

const unchecked = Decoration.mark({ attributes: { spellcheck: 'false' } });

/** Marks the code and addresses inside `ranges` (visible ranges) to be left alone by the spell checker. */
export function uncheckedSpelling(state: EditorState, ranges: readonly { from: number; to: number }[]): DecorationSet {
  const marks: Range<Decoration>[] = [];
  const tree = syntaxTree(state);
  for (const { from, to } of ranges) {
    tree.iterate({
      from,
      to,
      enter: (node) => {
        if (!NOT_PROSE.has(node.name)) return;
        // A code block's nested language and an autolink's address need no marks of their own.
        marks.push(unchecked.range(Math.max(node.from, from), Math.min(node.to, to)));
        return false;
      },
    });
  }
  return Decoration.set(
    marks.filter((mark) => mark.from < mark.to),
    true,
  );
}

/**
 * Keeps the spell checker to the prose of a Markdown source: without it, a fence's
 * language name, identifiers in code and words in addresses get red underlines and
 * spelling guesses.
 */
export function codeSpelling(): Extension {
  return ViewPlugin.fromClass(
    class {
      decorations: DecorationSet;

      constructor(view: EditorView) {
        this.decorations = uncheckedSpelling(view.state, view.visibleRanges);
      }

      update(update: ViewUpdate) {
        if (update.docChanged || update.viewportChanged || syntaxTree(update.startState) !== syntaxTree(update.state)) {
          this.decorations = uncheckedSpelling(update.state, update.view.visibleRanges);
        }
      }
    },
    { decorations: (plugin) => plugin.decorations },
  );
}
