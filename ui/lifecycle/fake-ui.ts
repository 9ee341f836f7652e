import type { ToastAction } from '../model/notices';
import type { LifecycleUi, QuestionRequest } from './lifecycle-ui';

/**
 * A shell stand-in for flow tests: it records toasts, questions and the clipboard, and answers the
 * questions from `answers` in order, then with each question's cancel value.
 */
export function fakeUi(answers: string[] = []) {
  const clipboard: string[] = [];
  const toasts: { message: string; tone: string; duration?: number; actions?: readonly ToastAction[] }[] = [];
  const questions: QuestionRequest[] = [];
  const ui: LifecycleUi & { mode: 'read' | 'edit' | 'split' } = {
    mode: 'read',
    dialogOpen: false,
    toast: (message, tone, duration, actions) => toasts.push({ message, tone, duration, actions }),
    ask: async (question) => {
      questions.push(question);
      return answers.shift() ?? question.cancelValue;
    },
    setMode(mode) {
      this.mode = mode;
    },
    closeOverlays: () => undefined,
    documentActivated: () => undefined,
    updateWindowTitle: () => undefined,
    primaryPane: () => null,
    flushEditor: () => undefined,
    focusEditor: () => undefined,
    renderNow: async () => undefined,
    afterUpdate: async () => undefined,
    print: () => undefined,
    printMarks: () => [],
    refreshRecent: () => undefined,
    writeClipboard: async (text) => void clipboard.push(text),
  };
  return { ui, toasts, questions, clipboard };
}
