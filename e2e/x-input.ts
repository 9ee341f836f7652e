// Real keyboard and pointer input through the X server, under a window manager that gives
// the program's window the keyboard as a desktop would.
import { execFileSync, spawn, type ChildProcess } from 'node:child_process';
import { PATIENCE_MS, type RunningApp } from './app';

export function xdotool(...args: string[]): string {
  return execFileSync('xdotool', args, { encoding: 'utf8', timeout: PATIENCE_MS }).trim();
}

/** The program's shown top-level window, once the X server has it. */
export function windowOf(app: RunningApp): string {
  return xdotool('search', '--sync', '--onlyvisible', '--pid', String(app.pid())).split('\n')[0];
}

/** Focuses the window and waits until the X server says it holds the keyboard. */
export async function focusWindow(window: string): Promise<void> {
  xdotool('windowactivate', '--sync', window);
  const deadline = Date.now() + PATIENCE_MS;
  while (xdotool('getwindowfocus') !== window) {
    if (Date.now() > deadline) throw new Error('the window never got the keyboard');
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

/** Starts a window manager on the test's display; the returned function stops it. */
export async function startWindowManager(): Promise<() => void> {
  const manager: ChildProcess = spawn('openbox', ['--sm-disable'], { stdio: 'ignore' });
  const deadline = Date.now() + PATIENCE_MS;
  // The manager is running once it owns the screen's window-manager selection.
  while (!execFileSync('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK'], { encoding: 'utf8' }).includes('window id')) {
    if (manager.exitCode !== null) throw new Error('the window manager did not start');
    if (Date.now() > deadline) throw new Error('the window manager took too long to start');
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  return () => {
    manager.kill('SIGTERM');
  };
}
