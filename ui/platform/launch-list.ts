/**
 * Takes the paths the host named at launch off the window, so no later code sees them.
 * Null when the page was given no list of strings.
 */
export function takeLaunchList(target: { __NIVRA_LAUNCH__?: unknown }): string[] | null {
  const value = target.__NIVRA_LAUNCH__;
  delete target.__NIVRA_LAUNCH__;
  return Array.isArray(value) && value.every((item) => typeof item === 'string') ? [...value] : null;
}
