import type { ToastAction, ToastTone } from '../model/notices';

export interface Toast {
  id: number;
  message: string;
  tone: ToastTone;
  actions: readonly ToastAction[];
}

export const TOAST_DURATION_MS = 4200;
export const ERROR_TOAST_MIN_MS = 7000;
const MAX_TOASTS = 3;

/** The notifications on screen: the newest three, each gone after its time. */
export class Notices {
  #counter = 0;
  #toasts = $state.raw<readonly Toast[]>([]);

  get toasts(): readonly Toast[] {
    return this.#toasts;
  }

  /** Shows a notification; errors stay at least seven seconds, and only the three newest are kept. */
  toast(message: string, tone: ToastTone = 'info', duration = TOAST_DURATION_MS, actions: readonly ToastAction[] = []): void {
    this.#counter += 1;
    const id = this.#counter;
    this.#toasts = [...this.#toasts.slice(-(MAX_TOASTS - 1)), { id, message, tone, actions }];
    setTimeout(() => this.dismiss(id), tone === 'error' ? Math.max(duration, ERROR_TOAST_MIN_MS) : duration);
  }

  /** Closes the notification, then does what its action does. */
  choose(id: number, action: ToastAction): void {
    this.dismiss(id);
    action.run();
  }

  dismiss(id: number): void {
    if (this.#toasts.some((toast) => toast.id === id)) this.#toasts = this.#toasts.filter((toast) => toast.id !== id);
  }
}
