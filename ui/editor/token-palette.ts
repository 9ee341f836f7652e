import { HighlightStyle, syntaxHighlighting } from '@codemirror/language';
import { Prec, type Extension } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import { tags } from '@lezer/highlight';

const keyword = [tags.keyword, tags.modifier, tags.operatorKeyword];
const string = [tags.string, tags.special(tags.string)];
const literal = [tags.number, tags.bool, tags.atom, tags.null];
const functionName = [tags.function(tags.variableName), tags.function(tags.propertyName)];
const typeName = [tags.typeName, tags.className];
const property = [tags.propertyName, tags.attributeName];

/** Markdown structure in the page's own colours, code tokens in fixed colours readable on light paper. */
export const lightPalette = HighlightStyle.define([
  { tag: tags.heading1, fontWeight: 'bold', fontSize: '1.3em', color: 'var(--ink)' },
  { tag: tags.heading2, fontWeight: 'bold', fontSize: '1.15em', color: 'var(--ink)' },
  { tag: [tags.heading3, tags.heading4, tags.heading5, tags.heading6], fontWeight: 'bold', color: 'var(--ink)' },
  { tag: tags.strong, fontWeight: 'bold' },
  { tag: tags.emphasis, fontStyle: 'italic' },
  { tag: tags.strikethrough, textDecoration: 'line-through' },
  { tag: [tags.link, tags.url], color: 'var(--accent-text)' },
  { tag: tags.monospace, color: 'var(--code-ink)', backgroundColor: 'var(--code-bg)', borderRadius: '3px' },
  { tag: [tags.processingInstruction, tags.meta, tags.contentSeparator], color: 'var(--ink-3)' },
  { tag: tags.quote, color: 'var(--ink-2)', fontStyle: 'italic' },
  { tag: tags.list, color: 'var(--accent-text)' },
  { tag: tags.comment, color: 'var(--ink-3)', fontStyle: 'italic' },
  { tag: keyword, color: '#8a3ab9' },
  { tag: string, color: '#22704a' },
  { tag: literal, color: '#a4501c' },
  { tag: functionName, color: '#1c5fa8' },
  { tag: typeName, color: '#9a5b00' },
  { tag: property, color: '#16697a' },
  { tag: tags.tagName, color: '#b0312b' },
]);

/** Only the code colours change on dark paper; everything else comes from the light palette. */
export const darkPalette = HighlightStyle.define([
  { tag: keyword, color: '#d7a2f5' },
  { tag: string, color: '#93d6a8' },
  { tag: literal, color: '#f2b27e' },
  { tag: functionName, color: '#8ec3f5' },
  { tag: typeName, color: '#eec77c' },
  { tag: property, color: '#7fd0de' },
  { tag: tags.tagName, color: '#f59a92' },
]);

/** The light palette, always installed. */
export function tokenPalette(): Extension {
  return syntaxHighlighting(lightPalette);
}

/**
 * What the theme slot holds. Both palettes style the same tokens with equally specific
 * rules, so the dark one must outrank the light one for its rules to come later in the
 * style sheet.
 */
export function darkSlot(dark: boolean): Extension {
  return dark ? Prec.high([EditorView.darkTheme.of(true), syntaxHighlighting(darkPalette)]) : [];
}
