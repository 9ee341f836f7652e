import { Facet, Prec, type Extension } from '@codemirror/state';
import { EditorView, ViewPlugin, type ViewUpdate } from '@codemirror/view';
import { getCM, vim, Vim } from '@replit/codemirror-vim';

export interface VimHandlers {
  /** `:w` was entered. */
  onSave: () => void;
  /** Vim's mode as the status bar shows it ("NORMAL", "INSERT", "VISUAL LINE"…); null once Vim's keys are gone. */
  onMode: (mode: string | null) => void;
}

const vimHandlers = Facet.define<VimHandlers, VimHandlers | null>({ combine: (values) => values[0] ?? null });

interface ModeChange {
  mode: string;
  subMode?: string;
}

const SUB_MODES: Readonly<Record<string, string>> = { linewise: 'line', blockwise: 'block' };

/** "NORMAL", "INSERT", "REPLACE", "VISUAL", "VISUAL LINE" or "VISUAL BLOCK". */
export function modeName({ mode, subMode }: ModeChange): string {
  const sub = subMode ? SUB_MODES[subMode] : undefined;
  return (sub ? `${mode} ${sub}` : mode).toUpperCase();
}

// Ex commands are Vim's own, shared by every editor: each finds its editor's handlers in its state.
Vim.defineEx('write', 'w', (cm: { cm6: EditorView }) => cm.cm6.state.facet(vimHandlers)?.onSave());

// A new state starts Vim afresh in normal mode, without telling; this says so, and says when Vim goes.
const modeReport = ViewPlugin.fromClass(
  class {
    #handlers: VimHandlers | null;
    #gone = false;

    constructor(view: EditorView) {
      this.#handlers = view.state.facet(vimHandlers);
      getCM(view)?.on('vim-mode-change', (change: ModeChange) => {
        if (!this.#gone) this.#handlers?.onMode(modeName(change));
      });
      this.#handlers?.onMode(modeName({ mode: 'normal' }));
    }

    update(update: ViewUpdate) {
      this.#handlers = update.state.facet(vimHandlers) ?? this.#handlers;
    }

    // By now the view may hold a state without Vim, so the handlers come from before.
    destroy() {
      this.#gone = true;
      this.#handlers?.onMode(null);
    }
  },
);

const accentTint = 'color-mix(in srgb, var(--accent) 45%, transparent)';

// Vim's block cursor and command line in the editor's type and colours; the cursor keeps
// the letter under it in its own colour, legible on the tint in every theme.
const vimTheme = EditorView.theme({
  '.cm-vimCursorLayer .cm-fat-cursor': { background: accentTint },
  '&:not(.cm-focused) .cm-vimCursorLayer .cm-fat-cursor': { background: 'none', outline: `1px solid ${accentTint}` },
  '.cm-vim-panel': { padding: '4px 12px', minHeight: '1.65em', fontFamily: 'var(--font-mono)', fontSize: '13px', color: 'var(--ink)' },
  '.cm-vim-panel input': { color: 'inherit', font: 'inherit' },
});

/**
 * Vim's modes and keys. Above every other key binding, so that in normal mode Enter moves
 * down instead of continuing a Markdown list; in insert mode the keys Vim leaves alone
 * reach the editor's own bindings.
 */
export function vimKeys(handlers: VimHandlers): Extension {
  return Prec.highest([vim(), vimHandlers.of(handlers), modeReport, vimTheme]);
}
