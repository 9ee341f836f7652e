import { describe, expect, test } from 'vitest';
import { HostError } from './errors';
import { FakeBridge } from './fake-bridge';
import { hostInvoke, type HostCommand } from './host-commands';

const stat = { path: '/a.md', name: 'a.md', modified: 5, size: 2, identity: '2049:77' };

// Sent without arguments: the fake answers regardless, and only the check is under test.
function call(command: HostCommand, answer: unknown): Promise<unknown> {
  const invoke = hostInvoke(new FakeBridge().on(command, () => answer)) as (command: HostCommand) => Promise<unknown>;
  return invoke(command);
}

describe('answers are checked', () => {
  test.each<[HostCommand, unknown, unknown]>([
    ['stat_file', stat, stat],
    ['stat_file', { ...stat, modified: null, extra: true }, { ...stat, modified: null }],
    ['stat_file', { ...stat, identity: undefined }, { ...stat, identity: null }],
    ['read_file_from', new Uint8Array([1, 2]).buffer, new Uint8Array([1, 2])],
    ['read_file_from', null, null],
    ['read_file', new Uint8Array([1, 2]).buffer, new Uint8Array([1, 2])],
    ['read_asset', new Uint8Array([0, 3, 4]).subarray(1), new Uint8Array([3, 4])],
    ['launch_files', ['/a.md', 7, '/b.md'], ['/a.md', '/b.md']],
    ['pick_files', [], []],
    ['pick_save', null, null],
    ['pick_save', '/new.md', '/new.md'],
    ['resolve_linked', '/docs/b.md', '/docs/b.md'],
    ['drafts_read', '', ''],
    ['process_start_ms', 12.5, 12.5],
    ['process_start_ms', null, null],
    [
      'startup_steps',
      [['main', 0.5], ['window', null], ['odd', 'x'], 'junk', [3, 4]],
      [
        ['main', 0.5],
        ['window', null],
        ['odd', null],
      ],
    ],
    ['window_close', null, null],
  ])('%s answering %j gives %j', async (command, answer, expected) => {
    expect(await call(command, answer)).toEqual(expected);
  });

  test.each<[HostCommand, unknown]>([
    ['stat_file', null],
    ['stat_file', { ...stat, size: '2' }],
    ['stat_file', { ...stat, modified: '5' }],
    ['write_file', { path: '/a.md' }],
    ['read_file', 'text'],
    ['read_file_from', 'text'],
    ['read_launch_file', [1, 2]],
    ['launch_files', 'not a list'],
    ['pick_files', null],
    ['pick_save', 42],
    ['resolve_linked', null],
    ['drafts_read', null],
    ['process_start_ms', '12'],
    ['startup_steps', {}],
    ['drafts_clear', 'done'],
  ])('%s answering %j is an Other error', async (command, answer) => {
    const failure = await call(command, answer).catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(HostError);
    expect((failure as HostError).kind).toBe('Other');
  });
});

describe('refusals carry their kind', () => {
  test.each([
    ['NotFound|/a.md: No such file or directory', 'NotFound', '/a.md: No such file or directory'],
    ['TooLarge|recovery data is too large', 'TooLarge', 'recovery data is too large'],
    ['Other|a|b', 'Other', 'a|b'],
    ['Gone|not a kind', 'Other', 'not a kind'],
    ['the shell could not decode the arguments', 'Other', 'the shell could not decode the arguments'],
  ])('%j', async (text, kind, message) => {
    const invoke = hostInvoke(
      new FakeBridge().on('stat_file', () => {
        throw text;
      }),
    );
    const failure = await invoke('stat_file', { path: '/a.md' }).catch((error) => error);
    expect(failure).toBeInstanceOf(HostError);
    expect([failure.kind, failure.message]).toEqual([kind, message]);
  });
});

test('arguments and headers reach the bridge as given', async () => {
  const bridge = new FakeBridge().on('write_file', () => stat).on('launch_files', () => []);
  const invoke = hostInvoke(bridge);
  const body = new Uint8Array([1]);
  await invoke('write_file', body, { headers: { 'x-nivra-path': '2f612e6d64' } });
  await invoke('launch_files');
  expect(bridge.calls).toEqual([
    { command: 'write_file', args: body, headers: { 'x-nivra-path': '2f612e6d64' } },
    { command: 'launch_files', args: undefined, headers: undefined },
  ]);
});
