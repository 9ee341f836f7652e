import { expect, test } from 'vitest';
import { parseXml } from './parse';
import { xmlSummary } from './summary';

test.each([
  { text: '<a/>', summary: { wellFormed: true, error: null, elements: 1, attributes: 0, depth: 1, bytes: 4, building: false } },
  {
    text: '<r x="1"><a y="é"><b/></a><!--deep--></r>',
    summary: { wellFormed: true, error: null, elements: 3, attributes: 2, depth: 3, bytes: 42, building: false },
  },
  {
    text: '<a>\n<b>',
    summary: {
      wellFormed: false,
      error: { message: 'The file ended before <b> (opened on line 2) was closed.', line: 2, column: 4 },
      elements: 0,
      attributes: 0,
      depth: 0,
      bytes: 7,
      building: false,
    },
  },
])('$text', ({ text, summary }) => {
  expect(xmlSummary(text, parseXml(text))).toEqual(summary);
});

test('while the first parse runs, the summary says so and counts nothing', () => {
  expect(xmlSummary('<a/>', null)).toEqual({ wellFormed: true, error: null, elements: 0, attributes: 0, depth: 0, bytes: 4, building: true });
});
