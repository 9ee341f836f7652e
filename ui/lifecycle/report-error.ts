import { isUserFacing } from '../platform/errors';
import type { LifecycleUi } from './lifecycle-ui';

/**
 * Shows a failure: a user-facing error with its own message; anything else is logged and
 * shown after the sentence naming the action that failed.
 */
export function reportError(ui: LifecycleUi, error: unknown, prefix: string): void {
  if (isUserFacing(error)) {
    ui.toast(error.message, 'error');
    return;
  }
  console.error(error);
  const message = error instanceof Error ? error.message : String(error);
  ui.toast(`${prefix} ${message}`.trim(), 'error');
}
