// Starts the real program under WebKitWebDriver and gives tests a session on its page.

import { spawn, type ChildProcess } from 'node:child_process';
import { mkdirSync, mkdtempSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { WebDriverSession } from './webdriver';

export const binary = resolve(__dirname, '../build/nivra');

export interface LaunchOptions {
  /** The program to start; the one in build/ when absent. */
  binary?: string;
  files?: string[];
  args?: string[];
  /** The program's data, configuration and cache folders; fresh ones when absent. */
  folders?: NodeJS.ProcessEnv;
}

export interface RunningApp {
  session: WebDriverSession;
  close(): Promise<void>;
}

function freePort(): Promise<number> {
  return new Promise((resolvePort, reject) => {
    const server = createServer();
    server.listen(0, '127.0.0.1', () => {
      const address = server.address();
      server.close(() => (typeof address === 'object' && address ? resolvePort(address.port) : reject()));
    });
  });
}

async function waitForDriver(base: string, driver: ChildProcess): Promise<void> {
  for (let attempt = 0; attempt < 100; attempt++) {
    if (driver.exitCode !== null) throw new Error(`WebKitWebDriver exited with ${driver.exitCode}`);
    try {
      const response = await fetch(`${base}/status`);
      if (response.ok) return;
    } catch {
      // not listening yet
    }
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error('WebKitWebDriver did not start');
}

/**
 * Each launch gets data, configuration and cache folders of its own (through the driver,
 * whose environment the program inherits), so known files, drafts and stored settings of
 * one test never reach another.
 */
export function freshFolders(): NodeJS.ProcessEnv {
  const root = mkdtempSync(join(tmpdir(), 'nivra-app-'));
  const folder = (name: string) => {
    const path = join(root, name);
    mkdirSync(path);
    return path;
  };
  return { XDG_DATA_HOME: folder('data'), XDG_CONFIG_HOME: folder('config'), XDG_CACHE_HOME: folder('cache') };
}

export async function launchApp(options: LaunchOptions = {}): Promise<RunningApp> {
  const port = await freePort();
  const driver = spawn('WebKitWebDriver', [`--port=${port}`], {
    stdio: ['ignore', 'ignore', 'inherit'],
    env: { ...process.env, ...(options.folders ?? freshFolders()) },
  });
  const base = `http://127.0.0.1:${port}`;
  try {
    await waitForDriver(base, driver);
    const session = await WebDriverSession.create(base, {
      'webkitgtk:browserOptions': {
        binary: options.binary ?? binary,
        args: ['--automation', ...(options.args ?? []), ...(options.files ?? [])],
      },
    });
    await session.setTimeouts(30000);
    await waitForPage(session);
    return {
      session,
      async close() {
        await session.quit();
        driver.kill('SIGTERM');
      },
    };
  } catch (error) {
    driver.kill('SIGTERM');
    throw error;
  }
}

async function waitForPage(session: WebDriverSession): Promise<void> {
  for (let attempt = 0; attempt < 100; attempt++) {
    const ready = await session.execute<boolean>(
      'return document.readyState === "complete" && !!window.__NIVRA_SHELL__;',
    );
    if (ready) return;
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error('the page did not load');
}

/** A fresh folder with the given files (text or bytes). */
export function fixtureFolder(files: Record<string, string | Uint8Array>): string {
  const folder = mkdtempSync(join(tmpdir(), 'nivra-e2e-'));
  for (const [name, content] of Object.entries(files)) writeFileSync(join(folder, name), content);
  return folder;
}

/** Runs the program once more, as a second launch would, and waits for it to exit. */
export function secondLaunch(args: string[], cwd: string): Promise<number | null> {
  return new Promise((resolveExit, reject) => {
    const child = spawn(binary, args, { cwd, stdio: 'ignore' });
    const timer = setTimeout(() => {
      child.kill('SIGKILL');
      reject(new Error('the second launch did not exit'));
    }, 15000);
    child.on('exit', (code) => {
      clearTimeout(timer);
      resolveExit(code);
    });
  });
}
