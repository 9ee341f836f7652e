import { gotoLine, openSearchPanel } from '@codemirror/search';
import { afterEach, expect, test } from 'vitest';
import { SourceEditor } from './source-editor';

let editor: SourceEditor | null = null;
afterEach(() => {
  editor?.destroy();
  editor = null;
  document.body.innerHTML = '';
});

function panelOf(run: (editor: SourceEditor) => void, readOnly = false): HTMLElement {
  const parent = document.createElement('div');
  document.body.append(parent);
  editor = new SourceEditor({ parent, text: 'one two one', wrap: true, lineNumbers: false, readOnly });
  run(editor);
  return editor.view.dom.querySelector('.cm-panel') as HTMLElement;
}

const search = (editor: SourceEditor) => openSearchPanel(editor.view);
const texts = (panel: HTMLElement, selector: string) => [...panel.querySelectorAll(selector)].map((element) => element.textContent);
const attributes = (panel: HTMLElement, selector: string, name: string) => [...panel.querySelectorAll(selector)].map((element) => element.getAttribute(name));

test('the search panel speaks the application’s words', () => {
  const panel = panelOf(search);
  expect(texts(panel, 'button.cm-button')).toEqual(['Next', 'Previous', 'Select all', 'Replace', 'Replace all']);
  expect(texts(panel, 'label')).toEqual(['Match case', 'Regular expression', 'Whole words']);
  expect(attributes(panel, 'input.cm-textfield', 'placeholder')).toEqual(['Find in document', 'Replace with']);
  expect(attributes(panel, 'input.cm-textfield', 'aria-label')).toEqual(['Find in document', 'Replace with']);
  expect(attributes(panel, 'button[name=close]', 'aria-label')).toEqual(['Close']);
});

test('a read-only text offers only finding', () => {
  const panel = panelOf(search, true);
  expect(texts(panel, 'button.cm-button')).toEqual(['Next', 'Previous', 'Select all']);
});

test('the go-to-line dialog too', () => {
  const panel = panelOf((editor) => gotoLine(editor.view));
  expect(panel.querySelector('label')?.textContent).toBe('Go to line: ');
  expect(texts(panel, 'button.cm-button')).toEqual(['Go']);
  expect(attributes(panel, 'button.cm-dialog-close', 'aria-label')).toEqual(['Close']);
});
