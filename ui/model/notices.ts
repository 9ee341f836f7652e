/** How a notification reads: neutral news, a success, or a failure that stays longer. */
export type ToastTone = 'info' | 'success' | 'error';
