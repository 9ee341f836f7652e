import { existsSync, readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { describe, expect, test } from 'vitest';
import { parseJson } from './parse';

const corpus = path.resolve(__dirname, '../../../../shared/corpora/json-test-suite/test_parsing');
const present = existsSync(corpus);

/**
 * Files the suite leaves to the implementation. Bytes are decoded as UTF-8 without failing, as
 * the UI decodes them: invalid sequences become U+FFFD inside strings and are accepted; escaped
 * lone surrogates are valid escapes, because string content is never decoded; numbers are never
 * computed, so no size is out of range; UTF-16 bytes read as UTF-8 leave NULs or U+FFFD between
 * the tokens and are rejected.
 */
const implementationDefined: Record<string, boolean> = {
  'i_number_double_huge_neg_exp.json': true,
  'i_number_huge_exp.json': true,
  'i_number_neg_int_huge_exp.json': true,
  'i_number_pos_double_huge_exp.json': true,
  'i_number_real_neg_overflow.json': true,
  'i_number_real_pos_overflow.json': true,
  'i_number_real_underflow.json': true,
  'i_number_too_big_neg_int.json': true,
  'i_number_too_big_pos_int.json': true,
  'i_number_very_big_negative_int.json': true,
  'i_object_key_lone_2nd_surrogate.json': true,
  'i_string_1st_surrogate_but_2nd_missing.json': true,
  'i_string_1st_valid_surrogate_2nd_invalid.json': true,
  'i_string_UTF-16LE_with_BOM.json': false,
  'i_string_UTF-8_invalid_sequence.json': true,
  'i_string_UTF8_surrogate_U+D800.json': true,
  'i_string_incomplete_surrogate_and_escape_valid.json': true,
  'i_string_incomplete_surrogate_pair.json': true,
  'i_string_incomplete_surrogates_escape_valid.json': true,
  'i_string_invalid_lonely_surrogate.json': true,
  'i_string_invalid_surrogate.json': true,
  'i_string_invalid_utf-8.json': true,
  'i_string_inverted_surrogates_U+1D11E.json': true,
  'i_string_iso_latin_1.json': true,
  'i_string_lone_second_surrogate.json': true,
  'i_string_lone_utf8_continuation_byte.json': true,
  'i_string_not_in_unicode_range.json': true,
  'i_string_overlong_sequence_2_bytes.json': true,
  'i_string_overlong_sequence_6_bytes.json': true,
  'i_string_overlong_sequence_6_bytes_null.json': true,
  'i_string_truncated-utf-8.json': true,
  'i_string_utf16BE_no_BOM.json': false,
  'i_string_utf16LE_no_BOM.json': false,
  'i_structure_500_nested_arrays.json': true,
  // The UI's decoder drops the UTF-8 mark; the parser would skip a U+FEFF left in front as well.
  'i_structure_UTF-8_BOM_empty_object.json': true,
};

function expectedOutcome(name: string): boolean {
  if (name.startsWith('y_')) return true;
  if (name.startsWith('n_')) return false;
  if (!(name in implementationDefined)) throw new Error(`no recorded outcome for ${name}`);
  return implementationDefined[name];
}

const files = present
  ? readdirSync(corpus)
      .filter((name) => name.endsWith('.json'))
      .sort()
  : [];

const suite = present ? 'JSON test suite' : `JSON test suite skipped: ${corpus} is absent`;

describe.skipIf(!present)(suite, () => {
  test('the corpus is there', () => {
    expect(files.length).toBeGreaterThan(300);
  });

  test.each(files)('%s', (name) => {
    const text = new TextDecoder('utf-8').decode(readFileSync(path.join(corpus, name)));
    const result = parseJson(text);
    expect({ name, ok: result.ok, error: result.ok ? null : result.error.message }).toMatchObject({
      name,
      ok: expectedOutcome(name),
    });
  });
});
