import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { expect, test } from 'vitest';
import { HOST_ERROR_KINDS } from './errors';
import { IMAGE_EXTENSIONS, READ_ONLY_EXTENSIONS, SUPPORTED_EXTENSIONS } from './file-types';

const hostCore = join(__dirname, '../../host/core');

function hostSource(file: string): string {
  return readFileSync(join(hostCore, file), 'utf8');
}

/** The string literals of the C++ array initialiser `name = { ... };`. */
function arrayLiterals(source: string, name: string): string[] {
  const match = new RegExp(`\\b${name}\\s*=\\s*\\{([^}]*)\\}`).exec(source);
  if (!match) throw new Error(`no array ${name} in the host's source`);
  return [...match[1].matchAll(/"([^"]*)"/g)].map((literal) => literal[1]);
}

/** The words `error_kind_name` answers, in the order of its cases. */
function errorKindNames(source: string): string[] {
  const body = /error_kind_name\(ErrorKind kind\)\s*\{([\s\S]*?)\n\}/.exec(source);
  if (!body) throw new Error('no error_kind_name in the host’s source');
  return [...body[1].matchAll(/case ErrorKind::\w+: return "(\w+)";/g)].map((match) => match[1]);
}

// The host decides what it reads and writes; the UI filters and labels by the same lists.
test.each([
  // The host opens what the UI shows and saves all but the read-only kinds.
  ['opened extensions', () => [...arrayLiterals(hostSource('paths.cc'), 'kDocuments'), ...arrayLiterals(hostSource('paths.cc'), 'kReadOnly')], SUPPORTED_EXTENSIONS],
  ['read-only extensions', () => arrayLiterals(hostSource('paths.cc'), 'kReadOnly'), READ_ONLY_EXTENSIONS],
  ['image extensions', () => arrayLiterals(hostSource('paths.cc'), 'kImages'), IMAGE_EXTENSIONS],
  ['error kinds', () => errorKindNames(hostSource('command_error.cc')), HOST_ERROR_KINDS],
])('the host and the UI agree on the %s', (_name, host, ui) => {
  const hostList = host();
  expect(hostList.length).toBeGreaterThan(0);
  expect([...hostList].sort()).toEqual([...ui].sort());
});
