import type { ShellBridge } from './bridge';
import { HostError, hostError } from './errors';
import type { FileStat, PrintMark } from './types';

interface FileFilter {
  name: string;
  extensions: readonly string[];
}

/** `write_file` takes the bytes as its body and the target path, hex-encoded UTF-8, in a header. */
interface PathHeader {
  headers: { 'x-nivra-path': string };
}

/**
 * Every command the UI sends to the host: the arguments after the command's name, and the
 * answer once checked. The host's commands are grouped as in `host/core/commands_*.cc`;
 * the window and opener services belong to the shell.
 */
export interface HostCommands {
  // files
  stat_file: { args: [{ path: string }]; answer: FileStat };
  read_file: { args: [{ path: string }]; answer: Uint8Array };
  write_file: { args: [body: Uint8Array, options: PathHeader]; answer: FileStat };
  /** The bytes from `offset` to the end, under `read_file`'s limit for the whole file; null when the first `offset` bytes' CRC-32 is not `crc`. */
  read_file_from: { args: [{ path: string; offset: number; crc: number }]; answer: Uint8Array | null };
  // watching; false: the file is on a network mount and only the focus check sees its changes
  watch_file: { args: [{ path: string }]; answer: boolean };
  unwatch_file: { args: [{ path: string }]; answer: null };
  // launch and process
  read_launch_file: { args: [{ path: string }]; answer: Uint8Array };
  launch_files: { args: []; answer: string[] };
  process_start_ms: { args: []; answer: number | null };
  startup_steps: { args: []; answer: [string, number | null][] };
  // linked files
  read_asset: { args: [{ docPath: string; relative: string }]; answer: Uint8Array };
  resolve_linked: { args: [{ docPath: string; relative: string }]; answer: string };
  // drafts
  drafts_read: { args: []; answer: string };
  drafts_write: { args: [body: Uint8Array]; answer: null };
  drafts_clear: { args: []; answer: null };
  // dialogs; a cancelled Save dialog answers null
  pick_files: { args: [{ title: string; near: string | null; filters: FileFilter[] }]; answer: string[] };
  pick_save: {
    args: [
      {
        title: string;
        suggested: string;
        near: string | null;
        filters: FileFilter[];
        purpose: 'save' | 'export';
        /** Paths the chosen file must not be; the host refuses one of them as NotAllowed. */
        keep?: string[];
      },
    ];
    answer: string | null;
  };
  // the shell's window and opener
  window_set_title: { args: [{ title: string }]; answer: null };
  window_close_guard: { args: [{ active: boolean }]; answer: null };
  window_close: { args: []; answer: null };
  open_url: { args: [{ url: string }]; answer: null };
  reveal_path: { args: [{ path: string }]; answer: null };
  /** Opens a web page the user exported in the default browser; other files are refused. */
  open_exported: { args: [{ path: string }]; answer: null };
  /**
   * The file the print dialog proposes for the window's next prints, `folder` null for the
   * user's documents folder, and the document's marks that a PDF printed there is given.
   */
  window_print_file: { args: [{ fileName: string; folder: string | null; marks: PrintMark[] }]; answer: null };
}

export type HostCommand = keyof HostCommands;

/** Calls a host command with its typed arguments; resolves to the checked answer, rejects with a `HostError`. */
export type HostInvoke = <C extends HostCommand>(command: C, ...args: HostCommands[C]['args']) => Promise<HostCommands[C]['answer']>;

type Check<T> = (answer: unknown) => T;

function unexpected(expected: string): never {
  throw new HostError('Other', `The host answered something other than ${expected}.`);
}

// Checked by tag rather than instanceof: a buffer made by the bridge may belong to another realm.
const bytes: Check<Uint8Array> = (answer) => {
  if (ArrayBuffer.isView(answer)) return new Uint8Array(answer.buffer, answer.byteOffset, answer.byteLength);
  if (Object.prototype.toString.call(answer) === '[object ArrayBuffer]') return new Uint8Array(answer as ArrayBuffer);
  return unexpected('file contents');
};

const bytesOrNull: Check<Uint8Array | null> = (answer) => (answer === null ? null : bytes(answer));

const text: Check<string> = (answer) => (typeof answer === 'string' ? answer : unexpected('a text'));

const textOrNull: Check<string | null> = (answer) => (answer === null ? null : text(answer));

const numberOrNull: Check<number | null> = (answer) => (answer === null || typeof answer === 'number' ? answer : unexpected('a number'));

const yesNo: Check<boolean> = (answer) => (typeof answer === 'boolean' ? answer : unexpected('yes or no'));

const nothing: Check<null> = (answer) => (answer === null ? null : unexpected('nothing'));

function listOf<T>(keep: (item: unknown) => T | null, expected: string): Check<T[]> {
  return (answer) => {
    if (!Array.isArray(answer)) return unexpected(expected);
    const kept: T[] = [];
    for (const item of answer) {
      const value = keep(item);
      if (value !== null) kept.push(value);
    }
    return kept;
  };
}

// Lists keep their well-formed entries: one odd entry costs itself, not the whole answer.
const paths = listOf((item) => (typeof item === 'string' ? item : null), 'a list of paths');

const steps = listOf(
  (item): [string, number | null] | null => (Array.isArray(item) && typeof item[0] === 'string' ? [item[0], typeof item[1] === 'number' ? item[1] : null] : null),
  'a list of start-up steps',
);

/** Checks a file record as `stat_file` and `write_file` answer it. */
export const fileStat: Check<FileStat> = (answer) => {
  const stat = typeof answer === 'object' && answer !== null ? (answer as Record<string, unknown>) : {};
  const { path, name, modified, size, identity } = stat;
  if (typeof path !== 'string' || typeof name !== 'string' || typeof size !== 'number') return unexpected('a file record');
  if (modified !== null && typeof modified !== 'number') return unexpected('a file record');
  return { path, name, modified, size, identity: typeof identity === 'string' ? identity : null };
};

const ANSWERS: { [C in HostCommand]: Check<HostCommands[C]['answer']> } = {
  stat_file: fileStat,
  read_file: bytes,
  write_file: fileStat,
  read_file_from: bytesOrNull,
  watch_file: yesNo,
  unwatch_file: nothing,
  read_launch_file: bytes,
  launch_files: paths,
  process_start_ms: numberOrNull,
  startup_steps: steps,
  read_asset: bytes,
  resolve_linked: text,
  drafts_read: text,
  drafts_write: nothing,
  drafts_clear: nothing,
  pick_files: paths,
  pick_save: textOrNull,
  window_set_title: nothing,
  window_close_guard: nothing,
  window_close: nothing,
  open_url: nothing,
  reveal_path: nothing,
  open_exported: nothing,
  window_print_file: nothing,
};

type BridgeArgs = Parameters<ShellBridge['invoke']> extends [string, ...infer Rest] ? Rest : never;

/** The typed door to the bridge: host refusals arrive as `HostError`s, answers are checked before use. */
export function hostInvoke(bridge: ShellBridge): HostInvoke {
  return async (command, ...args) => {
    let answer: unknown;
    try {
      answer = await bridge.invoke(command, ...(args as BridgeArgs));
    } catch (error) {
      throw hostError(error);
    }
    return ANSWERS[command](answer);
  };
}
