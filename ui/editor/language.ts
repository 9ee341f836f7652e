import { json } from '@codemirror/lang-json';
import { markdown, markdownLanguage } from '@codemirror/lang-markdown';
import { xml } from '@codemirror/lang-xml';
import { languages } from '@codemirror/language-data';
import type { Extension } from '@codemirror/state';
import { EditorView, placeholder } from '@codemirror/view';
import type { FileKind } from '../platform/file-types';
import { codeSpelling } from './code-spelling';
import { formatKeys } from './format-keys';

// Prose wants the spell checker; data formats would only collect red underlines. The
// explicit tab stop tells assistive checks that the scrolling editor is reached through its text.
function sourceAttributes(label: string, spellcheck: boolean): Extension {
  return EditorView.contentAttributes.of({
    'aria-label': label,
    tabindex: '0',
    spellcheck: String(spellcheck),
    autocorrect: 'off',
  });
}

function build(language: FileKind): Extension {
  switch (language) {
    case 'json':
      return [json(), placeholder('Start writing JSON…'), sourceAttributes('JSON source', false)];
    case 'xml':
      return [xml(), placeholder('Start writing XML…'), sourceAttributes('XML source', false)];
    case 'log':
      return [sourceAttributes('Log text', false)];
    case 'markdown':
      return [
        markdown({ base: markdownLanguage, codeLanguages: languages }),
        placeholder('Start writing Markdown…'),
        sourceAttributes('Markdown source', true),
        codeSpelling(),
        formatKeys(),
      ];
  }
}

// One instance per kind, so switching documents does not build the Markdown parser again.
const supports = new Map<FileKind, Extension>();

/** What the language slot holds for each document kind: syntax, placeholder, labels, own keys. */
export function languageSupport(language: FileKind): Extension {
  let support = supports.get(language);
  if (!support) {
    support = build(language);
    supports.set(language, support);
  }
  return support;
}
