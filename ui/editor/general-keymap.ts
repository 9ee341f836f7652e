import { defaultKeymap, historyKeymap, indentWithTab } from '@codemirror/commands';
import { searchKeymap } from '@codemirror/search';
import { keymap } from '@codemirror/view';

/** The keys every language shares, below the language's own. */
export function generalKeymap() {
  return keymap.of([...searchKeymap, ...historyKeymap, indentWithTab, ...defaultKeymap]);
}
