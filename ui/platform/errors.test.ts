import { describe, expect, test } from 'vitest';
import { convertHostError, errorText, HostError, hostError, hostErrorKind, isUserFacing, UserFacingError } from './errors';

const userFacing: [string, string, string][] = [
  ['NotFound', 'The folder for “a.md” no longer exists. Use Save as to choose a new place.', '“a.md” was moved or deleted.'],
  ['PermissionDenied', '“a.md” can’t be saved: it is read-only or you don’t have permission to change it.', 'You don’t have permission to open “a.md”.'],
  ['Locked', '“a.md” is in use by another program. Close it there and try again.', null!],
  ['TooLarge', '“a.md” is too large to open (the limit is 100 MB).', null!],
  ['NotAFile', '“a.md” is a folder, not a file.', null!],
  ['Unsupported', '“a.md” isn’t a Markdown file.', null!],
  ['NotAllowed', 'Nivra can only open files you chose. Use Open (Ctrl+O) to open “a.md”.', null!],
  ['Blocked', '“a.md” is on another computer or is a device, so Nivra won’t open it from a document.', null!],
];

describe('convertHostError', () => {
  describe.each(userFacing)('%s', (kind, save, open) => {
    test('for a save', () => {
      const error = convertHostError(`${kind}|/x/a.md: the host's detail`, 'a.md', 'save');
      expect(isUserFacing(error)).toBe(true);
      expect(error.message).toBe(save);
      expect(hostErrorKind(error)).toBe(kind);
    });
    test('for an open', () => {
      const error = convertHostError(`${kind}|/x/a.md: the host's detail`, 'a.md', 'open');
      expect(isUserFacing(error)).toBe(true);
      expect(error.message).toBe(open ?? save);
    });
  });

  test.each([
    ['AlreadyExists|/x/a.md: File exists (os error 17)', 'AlreadyExists', '/x/a.md: File exists (os error 17)'],
    ['BadRequest|missing path', 'BadRequest', 'missing path'],
    ['Other|no app data folder: gone', 'Other', 'no app data folder: gone'],
    ['Other|a|b', 'Other', 'a|b'],
    ['the shell could not decode the arguments', 'Other', 'the shell could not decode the arguments'],
    ['constructor|x', 'Other', 'x'],
    ['notfound|lower-case kinds are not kinds', 'Other', 'lower-case kinds are not kinds'],
  ])('%j becomes an ordinary %s error %j', (text, kind, message) => {
    for (const purpose of ['open', 'save'] as const) {
      const error = convertHostError(text, 'a.md', purpose);
      expect(isUserFacing(error)).toBe(false);
      expect(error.message).toBe(message);
      expect(hostErrorKind(error)).toBe(kind);
    }
  });

  test('reads error objects and other values', () => {
    expect(convertHostError(new Error('Locked|x'), 'b.md', 'open').message).toBe('“b.md” is in use by another program. Close it there and try again.');
    expect(convertHostError(42, 'b.md', 'open').message).toBe('42');
  });

  test('keeps an error that is already user-facing', () => {
    const original = new UserFacingError('Save cancelled.');
    expect(convertHostError(original, 'b.md', 'save')).toBe(original);
  });
});

test('errorText', () => {
  expect(errorText('a|b')).toBe('a|b');
  expect(errorText(new TypeError('bad'))).toBe('bad');
  expect(errorText(null)).toBe('null');
});

test('hostError reads the kind and keeps the rest as the message', () => {
  expect(hostError('Locked|the dialog failed')).toMatchObject({ kind: 'Locked', message: 'the dialog failed' });
  expect(hostError('no kind here')).toMatchObject({ kind: 'Other', message: 'no kind here' });
  const userFacing = new UserFacingError('Save cancelled.');
  expect(hostError(userFacing)).toBe(userFacing);
  const read = new HostError('Other', 'a|b');
  expect(hostError(read)).toBe(read);
});

test('only host failures have a kind', () => {
  expect(hostErrorKind(new UserFacingError('Save cancelled.'))).toBeNull();
  expect(hostErrorKind(new Error('NotFound|x'))).toBeNull();
  expect(hostErrorKind('NotFound|x')).toBeNull();
});
