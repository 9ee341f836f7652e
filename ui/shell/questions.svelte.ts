import type { QuestionRequest } from '../lifecycle/lifecycle-ui';

/** A question being shown, with the function that answers the caller's wait. */
export interface DialogRequest extends QuestionRequest {
  resolve(value: string): void;
}

/** The one modal question on screen, and the ones asked while it is shown, in order. */
export class Questions {
  #shown = $state.raw<DialogRequest | null>(null);
  // None of the waiting questions is answered for the user.
  #waiting: DialogRequest[] = [];

  /** The question on screen, if any. */
  get shown(): DialogRequest | null {
    return this.#shown;
  }

  /**
   * Shows the question and answers the chosen button's value, or the cancel value on
   * Escape. The dialog is gone before the caller resumes. A question asked while another is
   * shown waits until the ones before it are answered.
   */
  ask(request: QuestionRequest): Promise<string> {
    return new Promise((resolve) => {
      const shown: DialogRequest = {
        ...request,
        resolve: (value) => {
          if (this.#shown !== shown) return;
          this.#shown = this.#waiting.shift() ?? null;
          resolve(value);
        },
      };
      if (this.#shown) this.#waiting.push(shown);
      else this.#shown = shown;
    });
  }
}
