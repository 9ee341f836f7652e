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

/** Waits a few animation frames: a pane tells the shell where it is on the frame after it moved. */
export const afterFrames = `for (let frame = 0; frame < 3; frame++) await new Promise((resolve) => requestAnimationFrame(resolve));`;

/** What a structured view in `view` shows once its selection is `selected` (a row's text): the current section and the selected row. */
export interface SectionSeen {
  outline: string | null;
  status: string | null;
  selected: string;
  treeFocused: boolean;
}

/**
 * A script that waits for the tree in the structured view `view` to select a row whose text
 * contains `selected` and scroll it into view, and gives what was seen (`SectionSeen`).
 */
export function sectionSeenScript(view: string, selected: string): string {
  return `
    const tree = document.querySelector('${view} [role=tree]');
    const row = ${waitFor(`[...tree.querySelectorAll('[aria-selected=true]')].find((row) => row.textContent.includes(${JSON.stringify(selected)}) && row.getBoundingClientRect().top >= tree.getBoundingClientRect().top && row.getBoundingClientRect().bottom <= tree.getBoundingClientRect().bottom)`)};
    ${afterFrames}
    return {
      outline: document.querySelector('.outline [aria-current=location] .text')?.textContent ?? null,
      status: document.querySelector('.status .section')?.textContent ?? null,
      selected: row.textContent.replace('▸', '').replace(/\\s+/g, ' ').trim(),
      treeFocused: document.activeElement === tree,
    };
  `;
}

/** Clicks the outline row whose text is `text`, once the outline has it. */
export function clickOutlineRow(text: string): string {
  return `${waitFor(`[...document.querySelectorAll('.outline [role=treeitem]')].find((row) => row.querySelector('.text').textContent === ${JSON.stringify(text)})`)}.click();`;
}
