/** A failure whose message is written for the user and is shown as it stands. */
export class UserFacingError extends Error {
  override name = 'UserFacingError' as const;
}

export function isUserFacing(error: unknown): error is UserFacingError {
  return error instanceof UserFacingError;
}

/** Whether a failed command was reading a file in or writing one out. */
export type ErrorPurpose = 'open' | 'save';

type Messages = Record<string, (name: string) => string>;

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
    PermissionDenied: (name) =>
      `“${name}” can’t be saved: it is read-only or you don’t have permission to change it.`,
  },
};

/** The text of any thrown value: a string itself, an error's message, else its text form. */
export function errorText(error: unknown): string {
  if (typeof error === 'string') return error;
  if (error instanceof Error) return error.message;
  return String(error);
}

/** An ordinary error carrying a command error's message without its kind. */
export function hostError(error: unknown): Error {
  if (isUserFacing(error)) return error;
  const text = errorText(error);
  return new Error(text.slice(text.indexOf('|') + 1), { cause: error });
}

/**
 * Turns a host command error ("Kind|message") into what the user sees: the known kinds get
 * a message naming the file; any other text becomes an ordinary error carrying the host's
 * message. An error that is already user-facing passes through.
 */
export function convertHostError(error: unknown, name: string, purpose: ErrorPurpose): Error {
  if (isUserFacing(error)) return error;
  const text = errorText(error);
  const bar = text.indexOf('|');
  const kind = bar >= 0 ? text.slice(0, bar) : '';
  const messages = MESSAGES[purpose];
  if (Object.hasOwn(messages, kind)) return new UserFacingError(messages[kind](name));
  return hostError(error);
}
