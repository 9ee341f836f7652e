import { expect, test } from 'vitest';
import { findTaskToggle } from './task-toggle';

test.each([
  ['unticked bullet', '- [ ] buy milk', 0, { offset: 3, next: 'x' }],
  ['ticked bullet', '* [x] done', 0, { offset: 3, next: ' ' }],
  ['upper-case X unticks', '+ [X] done', 0, { offset: 3, next: ' ' }],
  ['ordered with a dot', '12. [ ] step', 0, { offset: 5, next: 'x' }],
  ['in a blockquote, ordered with a parenthesis', '> > 3) [ ] quoted', 0, { offset: 8, next: 'x' }],
  ['indented with tabs', '\t\t-\t[ ] tabbed', 0, { offset: 5, next: 'x' }],
  ['nine-digit marker', '123456789. [ ] big', 0, { offset: 12, next: 'x' }],
  ['on a later line', '# Tasks\n\n- [ ] one\n- [x] two', 3, { offset: 22, next: ' ' }],
  ['blockquote with spaces before the marker', '  >   - [ ] deep', 0, { offset: 9, next: 'x' }],
])('%s', (_name, text, line, expected) => {
  expect(findTaskToggle(text, line)).toEqual(expected);
});

test.each([
  ['ten-digit marker', '1234567890. [ ] no', 0],
  ['bracket right after the marker', '-[ ] no', 0],
  ['no list marker', '[ ] no', 0],
  ['other state character', '- [-] no', 0],
  ['missing closing bracket', '- [ no', 0],
  ['line beyond the text', '- [ ] one', 1],
  ['negative line', '- [ ] one', -1],
  ['fractional line', '- [ ] one', 0.5],
  ['plain paragraph', 'just text', 0],
])('%s is not a task', (_name, text, line) => {
  expect(findTaskToggle(text, line)).toBeNull();
});
