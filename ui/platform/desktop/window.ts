import { UserFacingError } from '../errors';
import type { ShellBridge } from '../bridge';
import type { HostInvoke } from '../host-commands';
import type { BackForward, CloseHandler, MenuAction, PlatformAdapter } from '../types';

const EVENT_CLOSE_REQUESTED = 'nivra://close-requested';
const EVENT_MENU_ACTION = 'nivra://menu-action';
const MENU_ACTIONS: readonly string[] = ['open-link', 'copy-link-address', 'copy-image-address'] satisfies MenuAction[];
const EVENT_BACK_FORWARD = 'nivra://back-forward';
const DIRECTIONS: readonly string[] = ['back', 'forward'] satisfies BackForward[];

type WindowPart = Pick<
  PlatformAdapter,
  'setWindowTitle' | 'onCloseRequested' | 'onMenuAction' | 'onBackForward' | 'openExternal' | 'revealInFolder' | 'namePrintFile' | 'openExported'
>;

/** The shell's window and opener: title, the close guard, links in the browser, files in their folder. */
export function createWindowPart(invoke: HostInvoke, listen: ShellBridge['listen'], setDocumentTitle: (title: string) => void): WindowPart {
  let closeHandlers: readonly CloseHandler[] = [];
  let stopCloseEvents: (() => void) | null = null;

  async function onCloseRequest(): Promise<void> {
    for (const handler of closeHandlers) {
      try {
        if (!(await handler())) return;
      } catch (error) {
        console.error('A close handler failed; closing anyway.', error);
      }
    }
    await invoke('window_close').catch((error) => console.error('Couldn’t close the window.', error));
  }

  function setCloseGuard(active: boolean): void {
    invoke('window_close_guard', { active }).catch((error) => console.error('Couldn’t set the close guard.', error));
  }

  return {
    setWindowTitle(title) {
      setDocumentTitle(title);
      invoke('window_set_title', { title }).catch(() => {});
    },

    onCloseRequested(handler) {
      if (closeHandlers.length === 0) {
        setCloseGuard(true);
        stopCloseEvents = listen(EVENT_CLOSE_REQUESTED, () => void onCloseRequest());
      }
      closeHandlers = [...closeHandlers, handler];
      let subscribed = true;
      return () => {
        if (!subscribed) return;
        subscribed = false;
        closeHandlers = closeHandlers.filter((existing) => existing !== handler);
        if (closeHandlers.length === 0) {
          stopCloseEvents?.();
          stopCloseEvents = null;
          setCloseGuard(false);
        }
      };
    },

    onMenuAction(handler) {
      return listen(EVENT_MENU_ACTION, (payload) => {
        const action = (payload as { action?: unknown } | null)?.action;
        if (typeof action === 'string' && MENU_ACTIONS.includes(action)) handler(action as MenuAction);
      });
    },

    onBackForward(handler) {
      return listen(EVENT_BACK_FORWARD, (payload) => {
        const direction = (payload as { direction?: unknown } | null)?.direction;
        if (typeof direction === 'string' && DIRECTIONS.includes(direction)) handler(direction as BackForward);
      });
    },

    async openExternal(url) {
      try {
        await invoke('open_url', { url });
      } catch {
        throw new UserFacingError('That link couldn’t be opened in your browser.');
      }
      return true;
    },

    async revealInFolder(ref) {
      if (!ref.native) throw new UserFacingError('This document isn’t saved to a file yet.');
      await invoke('reveal_path', { path: ref.native });
    },

    async openExported(ref) {
      if (!ref.native) throw new UserFacingError('This page isn’t saved to a file.');
      try {
        await invoke('open_exported', { path: ref.native });
      } catch {
        throw new UserFacingError('The page couldn’t be opened in your browser.');
      }
    },

    async namePrintFile(fileName, folder, marks) {
      await invoke('window_print_file', { fileName, folder, marks });
    },
  };
}
