import { markdown, markdownLanguage } from '@codemirror/lang-markdown';
import { ensureSyntaxTree } from '@codemirror/language';
import { EditorState } from '@codemirror/state';
import { describe, expect, it } from 'vitest';
import { uncheckedSpelling } from './code-spelling';

const sample = [
  '# Speling in prose',
  '',
  'Prose with a tpyo, `inlineCode()` and a [link](https://exmaple.org/pathh) and <https://autolnk.example>.',
  'A bare address www.barre.example/x stays unchecked too.',
  '',
  '```cpp',
  'std::vectr<int> xs;',
  '```',
  '',
  '    indentd code',
  '',
  '[refrence]: https://reff.example/',
  '',
  'Last lien.',
].join('\n');

function stateOf(text: string): EditorState {
  const state = EditorState.create({ doc: text, extensions: markdown({ base: markdownLanguage }) });
  // The parse finished here lands in the state's tree with the next transaction; creation
  // itself parses for a few milliseconds only, which a busy machine may not get far in.
  ensureSyntaxTree(state, state.doc.length, 5000);
  return state.update({}).state;
}

/** The texts the spell checker is told to leave alone within `ranges`. */
function uncheckedTexts(state: EditorState, ranges = [{ from: 0, to: state.doc.length }]): string[] {
  const texts: string[] = [];
  const marks = uncheckedSpelling(state, ranges);
  for (let cursor = marks.iter(); cursor.value; cursor.next()) {
    expect(cursor.value.spec.attributes).toEqual({ spellcheck: 'false' });
    texts.push(state.sliceDoc(cursor.from, cursor.to));
  }
  return texts;
}

describe('the spell checker in the Markdown source', () => {
  it('leaves code, the fence’s info string and addresses alone, and checks the prose', () => {
    expect(uncheckedTexts(stateOf(sample))).toEqual([
      '`inlineCode()`',
      'https://exmaple.org/pathh',
      '<https://autolnk.example>',
      'www.barre.example/x',
      '```cpp\nstd::vectr<int> xs;\n```',
      'indentd code',
      'https://reff.example/',
    ]);
  });

  it('marks only what lies in the ranges on screen', () => {
    const state = stateOf(sample);
    const fence = sample.indexOf('std::');
    expect(uncheckedTexts(state, [{ from: fence, to: fence + 'std::vectr'.length }])).toEqual(['std::vectr']);
  });

  it.each([
    ['plain prose', 'Only wrods here.\n\nAnd moer.'],
    ['an unclosed backtick', 'A `tick that never closes.'],
  ])('marks nothing in %s', (_, text) => {
    expect(uncheckedTexts(stateOf(text))).toEqual([]);
  });
});
