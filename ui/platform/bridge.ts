/**
 * The host's bridge as the shell injects it before any page script runs.
 * Only the platform adapter may use it; its presence tells the UI it runs inside the host.
 *
 * Besides the host's commands, `invoke` reaches the shell's own services:
 * `window_set_title` {title}, `window_close_guard` {active} (while active a close request
 * is sent to the page as "nivra://close-requested" instead of closing), `window_close`,
 * `open_url` {url} (http, https, mailto and tel only) and `reveal_path` {path}.
 * Events: "nivra://open-files" and "nivra://files-dropped" (a list of absolute paths),
 * "nivra://drag-enter" and "nivra://drag-drop" ({paths}), "nivra://drag-leave" and
 * "nivra://close-requested" (no payload), "nivra://menu-action" ({action}: an item the host
 * added to the context menu), "nivra://back-forward" ({direction}: "back" or "forward", from
 * the pointer's back and forward buttons), "nivra://file-changed" ({path, change}) for
 * files watched with `watch_file`.
 */
export interface ShellBridge {
  /** Calls a host command. Resolves to the JSON answer, or an ArrayBuffer for raw answers;
   *  rejects with the command error string ("Kind|message") as the host wrote it. */
  invoke(command: string, args?: Record<string, unknown> | ArrayBuffer | Uint8Array, options?: { headers?: Record<string, string> }): Promise<unknown>;
  /** Subscribes to a host event; returns the function that unsubscribes. */
  listen(event: string, handler: (payload: unknown) => void): () => void;
}

declare global {
  interface Window {
    __NIVRA_SHELL__?: ShellBridge;
    __NIVRA_LAUNCH__?: unknown;
  }
}

export function shellBridge(): ShellBridge | null {
  return typeof window !== 'undefined' && window.__NIVRA_SHELL__ ? window.__NIVRA_SHELL__ : null;
}
