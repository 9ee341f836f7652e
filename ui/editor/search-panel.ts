import { EditorState } from '@codemirror/state';

/**
 * The search and go-to-line panels in the words of the rest of the application (the
 * reader's find bar): capitalised labels, whole words for the options. The panel's own
 * words serve as keys; "$" stands for the number the panel fills in.
 */
export const SEARCH_PHRASES: Readonly<Record<string, string>> = Object.freeze({
  Find: 'Find in document',
  Replace: 'Replace with',
  next: 'Next',
  previous: 'Previous',
  all: 'Select all',
  'match case': 'Match case',
  regexp: 'Regular expression',
  'by word': 'Whole words',
  replace: 'Replace',
  'replace all': 'Replace all',
  close: 'Close',
  'current match': 'Current match',
  'on line': 'on line',
  'replaced match on line $': 'Replaced the match on line $',
  'replaced $ matches': 'Replaced $ matches',
  'Go to line': 'Go to line',
  go: 'Go',
});

export const searchPhrases = EditorState.phrases.of(SEARCH_PHRASES);
