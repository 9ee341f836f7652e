/** The catalogue of messages the user sees; each sentence says what is wrong and how to fix it. */
export const XmlMessage = {
  endWhereExpected: (what: string) => `The file ended where ${what} was expected.`,
  expected: (what: string, found: string) => `Expected ${what}, but found “${found}”.`,
  badQualifiedName: (name: string, what: 'element name' | 'attribute name') =>
    `“${name}” isn’t a valid ${what}: a prefix and a name must both be present, separated by one colon.`,
  bareAmpersand: 'An & must start a reference such as &amp; (write &amp; for a literal &).',
  badCharacterReference: (ref: string) => `“&${ref};” isn’t a valid character reference.`,
  unknownEntity: (ref: string) => `Unknown entity “&${ref};”. XML only knows &lt; &gt; &amp; &quot; &apos; (and entities declared in the file’s DOCTYPE).`,
  ltInAttribute: 'A “<” can’t appear inside an attribute value (write &lt;).',
  badCharacter: (code: number) => `This character isn’t allowed in XML (code ${code}).`,
  cdataEndInText: '“]]>” isn’t allowed in text (write ]]&gt;).',
  textBeforeRoot: 'Text can’t appear before the root element.',
  textAfterRoot: 'Text can’t appear after the root element.',
  endTagNotClosed: (name: string) => `Expected “>” to close </${name}>.`,
  endTagNeverOpened: (name: string) => `</${name}> closes an element that was never opened.`,
  endTagMismatch: (name: string, open: string, line: number) => `</${name}> doesn’t match <${open}> opened on line ${line}.`,
  commentNotClosed: 'The comment isn’t closed with “-->”.',
  doubleHyphenInComment: '“--” isn’t allowed inside a comment.',
  cdataOutsideRoot: 'CDATA sections are only allowed inside the root element.',
  cdataNotClosed: 'The CDATA section isn’t closed with “]]>”.',
  secondDoctype: 'Only one DOCTYPE is allowed.',
  lateDoctype: 'The DOCTYPE must come before the root element.',
  badMarkupDeclaration: 'Expected a comment (<!-- -->) or a CDATA section here.',
  colonInTarget: 'A processing-instruction target can’t contain a colon.',
  misplacedDeclaration: 'The XML declaration (<?xml …?>) is only allowed at the very start of the file.',
  piNotClosed: 'The processing instruction isn’t closed with “?>”.',
  spaceAfterTarget: 'Expected a space after the processing-instruction target.',
  endAfterLt: 'The file ended after “<”.',
  ltWithoutTag: '“<” must start a tag; write &lt; for a literal “<”.',
  secondRoot: (name: string) => `An XML file has exactly one root element; <${name}> is a second one.`,
  endInsideTag: (name: string) => `The file ended inside the <${name}> tag.`,
  attributesNotSeparated: 'Attributes must be separated by spaces.',
  duplicateAttribute: (attr: string, name: string) => `The attribute “${attr}” appears twice on <${name}>.`,
  expectedEquals: (attr: string) => `Expected “=” after the attribute name “${attr}”.`,
  unquotedValue: (attr: string) => `The value of “${attr}” must be in quotes.`,
  valueNotClosed: (attr: string) => `The value of “${attr}” is missing its closing quote.`,
  emptyNamespace: (prefix: string) => `The namespace prefix “${prefix}” can’t be declared with an empty value.`,
  undeclaredPrefix: (prefix: string) => `The namespace prefix “${prefix}” isn’t declared (add xmlns:${prefix}="…").`,
  elementNotClosed: (name: string, line: number) => `The file ended before <${name}> (opened on line ${line}) was closed.`,
  empty: 'The file is empty: there is no XML content.',
  noRoot: 'The file has no root element.',
  declarationNotClosed: 'The XML declaration isn’t closed with “?>”.',
  declarationVersion: 'The XML declaration must start with a version, like <?xml version="1.0"?>.',
  declarationOrder: 'The XML declaration may only contain version, encoding and standalone, in that order.',
  endInsideDoctype: 'The file ended inside the DOCTYPE.',
} as const;

/** A failed step: the catalogue message and the offset it points at. */
export interface XmlScanError {
  message: string;
  offset: number;
}

/** The 1-based line of `offset`: one more than the line breaks before it. */
export function lineAt(text: string, offset: number): number {
  let line = 1;
  for (let i = text.indexOf('\n'); i >= 0 && i < offset; i = text.indexOf('\n', i + 1)) line++;
  return line;
}
