// Small page-side helpers shared by the end-to-end tests, as source text for `session.run`.

/**
 * An expression that waits until `expression` (page-side JavaScript) is truthy and gives its
 * value. The limit is generous: on a busy machine the program may need many seconds.
 */
export function waitFor(expression: string, timeoutMs = 45000): string {
  return `(await (async () => {
    const deadline = performance.now() + ${timeoutMs};
    for (;;) {
      const value = (${expression});
      if (value) return value;
      if (performance.now() > deadline) throw new Error('timed out waiting for: ' + ${JSON.stringify(expression)});
      await new Promise((r) => setTimeout(r, 25));
    }
  })())`;
}

/** Presses a shortcut the way the shell's window-level key handling sees it. */
export function press(key: string, modifiers: { ctrl?: boolean; shift?: boolean } = {}): string {
  return `window.dispatchEvent(new KeyboardEvent('keydown', { key: ${JSON.stringify(key)}, ctrlKey: ${!!modifiers.ctrl}, shiftKey: ${!!modifiers.shift}, bubbles: true, cancelable: true }));`;
}

/** The text of every toast on screen. */
export const toastTexts = `[...document.querySelectorAll('.toast')].map((toast) => toast.textContent.trim())`;

/** Clicks the button with this label in the question dialog. */
export function answerDialog(label: string): string {
  return `
    ${waitFor(`document.querySelector('[role=alertdialog]')`)};
    [...document.querySelectorAll('[role=alertdialog] button')].find((button) => button.textContent.trim() === ${JSON.stringify(label)}).click();
  `;
}

/** Clicks the button whose text or label is `label` inside `scope`. */
export function clickButton(scope: string, label: string): string {
  return `[...document.querySelectorAll('${scope} button')].find((b) => b.textContent.trim() === ${JSON.stringify(label)} || b.getAttribute('aria-label') === ${JSON.stringify(label)}).click();`;
}

/**
 * An expression that waits for the caret in the read-only text view inside `view` and gives
 * its line's text and its 1-based column.
 */
export function textViewCaret(view: string): string {
  return `(await (async () => {
    const anchor = ${waitFor(`document.activeElement?.closest('${view} .text-view') && getSelection().anchorNode`)};
    const lineElement = (anchor.nodeType === 1 ? anchor : anchor.parentElement).closest('.cm-line');
    const range = document.createRange();
    range.setStart(lineElement, 0);
    range.setEnd(anchor, getSelection().anchorOffset);
    return { line: lineElement.textContent, column: range.toString().length + 1 };
  })())`;
}

/** What a structured view with a parse error shows, and where "Go to error" puts the caret. */
export interface ErrorBarSeen {
  banner: string;
  status: string;
  line: string;
  column: number;
  treeDisabled: boolean;
}

/**
 * A script that waits for the error bar of the structured view `view`, presses its
 * "Go to error" and gives what was seen (`ErrorBarSeen`).
 */
export function goToErrorScript(view: string): string {
  return `
    const banner = ${waitFor(`document.querySelector('.banners [role=alert]')?.textContent.replace(/\\s+/g, ' ').trim()`)};
    ${waitFor(`document.querySelector('${view} .text-view .cm-line')`)};
    ${clickButton('.banners', 'Go to error')}
    const caret = ${textViewCaret(view)};
    const tree = [...document.querySelectorAll('${view} [role=radio]')].find((b) => b.textContent.trim() === 'Tree');
    return {
      banner,
      status: document.querySelector('.status')?.textContent.replace(/\\s+/g, ' ') ?? '',
      line: caret.line,
      column: caret.column,
      treeDisabled: tree.disabled,
    };
  `;
}
