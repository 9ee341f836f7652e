/** The kinds of failure a host command answers with, as the host's `ErrorKind` names them. */
export const HOST_ERROR_KINDS = [
  'NotFound',
  'PermissionDenied',
  'AlreadyExists',
  'Locked',
  'TooLarge',
  'NotAFile',
  'Unsupported',
  'NotAllowed',
  'Blocked',
  'BadRequest',
  'Other',
] as const;

export type HostErrorKind = (typeof HOST_ERROR_KINDS)[number];

function isHostErrorKind(text: string): text is HostErrorKind {
  return (HOST_ERROR_KINDS as readonly string[]).includes(text);
}

/** A failure whose message is written for the user and is shown as it stands. */
export class UserFacingError extends Error {
  override name = 'UserFacingError' as const;

  /** The host's kind when a host command failed; null when the UI itself refused. */
  readonly kind: HostErrorKind | null;

  constructor(message: string, kind: HostErrorKind | null = null, options?: ErrorOptions) {
    super(message, options);
    this.kind = kind;
  }
}

/** A host command's failure as the host worded it, with its kind; text that names no kind is Other. */
export class HostError extends Error {
  override name = 'HostError' as const;

  constructor(
    readonly kind: HostErrorKind,
    message: string,
    options?: ErrorOptions,
  ) {
    super(message, options);
  }
}

export function isUserFacing(error: unknown): error is UserFacingError {
  return error instanceof UserFacingError;
}

/** Whether a failed command was reading a file in or writing one out. */
export type ErrorPurpose = 'open' | 'save';

type Messages = Partial<Record<HostErrorKind, (name: string) => string>>;

const SHARED: Messages = {
  Locked: (name) => `“${name}” is in use by another program. Close it there and try again.`,
  TooLarge: (name) => `“${name}” is too large to open (the limit is 100 MB).`,
  NotAFile: (name) => `“${name}” is a folder, not a file.`,
  Unsupported: (name) => `“${name}” isn’t a Markdown file.`,
  NotAllowed: (name) => `Nivra can only open files you chose. Use Open (Ctrl+O) to open “${name}”.`,
  Blocked: (name) => `“${name}” is on another computer or is a device, so Nivra won’t open it from a document.`,
};

const MESSAGES: Record<ErrorPurpose, Messages> = {
  open: {
    ...SHARED,
    NotFound: (name) => `“${name}” was moved or deleted.`,
    PermissionDenied: (name) => `You don’t have permission to open “${name}”.`,
  },
  save: {
    ...SHARED,
    NotFound: (name) => `The folder for “${name}” no longer exists. Use Save as to choose a new place.`,
    PermissionDenied: (name) => `“${name}” can’t be saved: it is read-only or you don’t have permission to change it.`,
  },
};

/** The text of any thrown value: a string itself, an error's message, else its text form. */
export function errorText(error: unknown): string {
  if (typeof error === 'string') return error;
  if (error instanceof Error) return error.message;
  return String(error);
}

/** The kind of a failed host command, also after it was made user-facing; null for any other failure. */
export function hostErrorKind(error: unknown): HostErrorKind | null {
  return error instanceof HostError || error instanceof UserFacingError ? error.kind : null;
}

/** Reads a command error ("Kind|message") into a `HostError`; errors already read pass through. */
export function hostError(error: unknown): HostError | UserFacingError {
  if (error instanceof HostError || isUserFacing(error)) return error;
  const text = errorText(error);
  const bar = text.indexOf('|');
  const kind = bar >= 0 ? text.slice(0, bar) : '';
  return new HostError(isHostErrorKind(kind) ? kind : 'Other', text.slice(bar + 1), { cause: error });
}

/**
 * Turns a failed host command into what the user sees: the known kinds get a message
 * naming the file; any other kind stays a `HostError` carrying the host's message. An
 * error that is already user-facing passes through.
 */
export function convertHostError(error: unknown, name: string, purpose: ErrorPurpose): Error {
  const read = hostError(error);
  if (isUserFacing(read)) return read;
  const message = MESSAGES[purpose][read.kind];
  return message ? new UserFacingError(message(name), read.kind, { cause: error }) : read;
}
