/** How a notification reads: neutral news, a success, or a failure that stays longer. */
export type ToastTone = 'info' | 'success' | 'error';

/** A button on a notification: choosing it closes the notification and runs `run`. */
export interface ToastAction {
  label: string;
  run: () => void;
}
