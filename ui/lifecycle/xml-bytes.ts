import { encodeText, encodeUtf16 } from '../text/encode';
import { applyLineEnding, type LineEnding } from '../text/line-endings';
import { encodeAscii, encodeWindows1252 } from '../text/single-byte';
import { findDeclaredEncoding, namesUtf16 } from '../text/xml-declaration';
import type { Ask, QuestionRequest } from './lifecycle-ui';

/** What a save encoder hands the save flow. */
export interface SaveBytes {
  bytes: Uint8Array;
  /** Stored in the document after the write succeeded. */
  encoding: string;
  /** The text that was encoded; it becomes the document's saved text. */
  text: string;
  /** Runs after the write succeeded, before the document is marked saved. */
  afterSave?: () => void;
}

/** The parts of a document an XML save reads, and the replacement it may make afterwards. */
export interface XmlSaveSource {
  readonly name: string;
  readonly text: string;
  readonly eol: LineEnding;
  readonly encoding: string;
  readonly bom: boolean;
  replaceText(text: string): void;
}

type Target = 'utf-8' | 'utf-16le' | 'utf-16be' | 'windows-1252' | 'us-ascii';

const TARGET_OF_LABEL: Record<string, Target> = {
  'utf-8': 'utf-8',
  utf8: 'utf-8',
  'iso-8859-1': 'windows-1252',
  'iso8859-1': 'windows-1252',
  latin1: 'windows-1252',
  l1: 'windows-1252',
  'windows-1252': 'windows-1252',
  cp1252: 'windows-1252',
  'iso-ir-100': 'windows-1252',
  cp819: 'windows-1252',
  'us-ascii': 'us-ascii',
  ascii: 'us-ascii',
};

function declarationOf(text: string) {
  return findDeclaredEncoding(text, text.charCodeAt(0) === 0xfeff ? 1 : 0);
}

function encodeFor(target: Target, text: string, eol: LineEnding, bom: boolean): Uint8Array | null {
  switch (target) {
    case 'utf-8':
      return encodeText(text, eol, bom);
    case 'utf-16le':
    case 'utf-16be':
      return encodeUtf16(text, eol, target === 'utf-16le');
    case 'windows-1252':
      return encodeWindows1252(applyLineEnding(text, eol));
    case 'us-ascii':
      return encodeAscii(applyLineEnding(text, eol));
  }
}

/** The text with its declaration's encoding label replaced by "UTF-8"; unchanged without one. */
function declaringUtf8(text: string): string {
  const declared = declarationOf(text);
  return declared ? text.slice(0, declared.start) + 'UTF-8' + text.slice(declared.end) : text;
}

function conversionQuestion(name: string, label: string, reason: 'unsupported' | 'unrepresentable'): QuestionRequest {
  const problem =
    reason === 'unsupported'
      ? `“${name}” declares the ${label} encoding, which Nivra can read but not write.`
      : `Some characters in “${name}” can’t be stored in ${label}.`;
  return {
    title: 'Save as UTF-8?',
    body: `${problem} Nivra will save it as UTF-8 and change the file’s declaration to say UTF-8, so other programs read it correctly.`,
    buttons: [
      { value: 'convert', label: 'Save as UTF-8', variant: 'primary' },
      { value: 'cancel', label: 'Cancel', variant: 'plain' },
    ],
    cancelValue: 'cancel',
  };
}

/**
 * Encodes an XML document in the encoding its declaration names, or in the UTF-16 order it
 * was read in. When that cannot be done faithfully the user is asked once; converting
 * rewrites the declaration to UTF-8, declining answers null and nothing is written.
 */
export async function xmlBytes(doc: XmlSaveSource, ask: Ask): Promise<SaveBytes | null> {
  const text = doc.text;
  const declared = declarationOf(text);
  // "UTF-16" names no byte order, so a UTF-16 file keeps the one it was read in; a file that
  // declares UTF-16 but was read by its bytes as something else is written as it was read.
  if (!declared || namesUtf16(declared.label)) {
    const target: Target = doc.encoding === 'utf-16le' || doc.encoding === 'utf-16be' ? doc.encoding : 'utf-8';
    return { bytes: encodeFor(target, text, doc.eol, doc.bom)!, encoding: target, text };
  }
  const target = TARGET_OF_LABEL[declared.label.toLowerCase().replace(/_/g, '-')];
  if (target) {
    const bytes = encodeFor(target, text, doc.eol, target === 'utf-8' && doc.bom);
    if (bytes) return { bytes, encoding: target, text };
  }
  const answer = await ask(conversionQuestion(doc.name, declared.label, target ? 'unrepresentable' : 'unsupported'));
  if (answer !== 'convert') return null;
  const converted = text.slice(0, declared.start) + 'UTF-8' + text.slice(declared.end);
  return {
    bytes: encodeText(converted, doc.eol, false),
    encoding: 'utf-8',
    text: converted,
    afterSave: () => {
      const current = doc.text;
      const rewritten = declaringUtf8(current);
      if (rewritten !== current) doc.replaceText(rewritten);
    },
  };
}
