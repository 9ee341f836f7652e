// Starts the real program under WebKitWebDriver and gives tests a session on its page.

import { execFileSync, spawn, type ChildProcess } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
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
  /** The program's process id (its web and network processes are its descendants). */
  pid(): number;
  close(): Promise<void>;
  /** Ends the program with SIGKILL, as a crash or a forced end would, and lets the driver go. */
  kill(): Promise<void>;
}

const miniBrowser = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';

/** The program the driver started: the driver's child running `program`. */
function programOf(driver: ChildProcess, program = binary): number {
  const children = execFileSync('ps', ['-o', 'pid=,args=', '--ppid', String(driver.pid)], { encoding: 'utf8' });
  const line = children.split('\n').find((row) => row.includes(program));
  if (!line) throw new Error('the driver runs no program');
  return Number(line.trim().split(/\s+/)[0]);
}

function exited(pid: number): Promise<void> {
  return new Promise((resolveExit, reject) => {
    const deadline = Date.now() + 30000;
    const poll = () => {
      // Gone, or a zombie its parent has not reaped yet: either way it runs no more.
      let state = 'Z';
      try {
        state = readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ').pop()!.charAt(0);
      } catch {
        // no such process
      }
      if (state === 'Z') {
        resolveExit();
        return;
      }
      if (Date.now() > deadline) reject(new Error(`process ${pid} outlived SIGKILL`));
      else setTimeout(poll, 50);
    };
    poll();
  });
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

/** How long the node side waits for the program to get somewhere; busy machines need this much. */
export const PATIENCE_MS = 60000;

/** Tries `attempt` until it answers true or the limit has passed; answers whether it did. */
export async function eventually(attempt: () => Promise<boolean> | boolean, limitMs = PATIENCE_MS): Promise<boolean> {
  for (const end = Date.now() + limitMs; Date.now() < end;) {
    if (await attempt()) return true;
    await new Promise((r) => setTimeout(r, 100));
  }
  return false;
}

async function waitForDriver(base: string, driver: ChildProcess): Promise<void> {
  const listening = await eventually(async () => {
    if (driver.exitCode !== null) throw new Error(`WebKitWebDriver exited with ${driver.exitCode}`);
    try {
      return (await fetch(`${base}/status`)).ok;
    } catch {
      return false;
    }
  });
  if (!listening) throw new Error('WebKitWebDriver did not start');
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

async function startDriver(folders: NodeJS.ProcessEnv): Promise<{ base: string; driver: ChildProcess }> {
  const port = await freePort();
  const driver = spawn('WebKitWebDriver', [`--port=${port}`], {
    stdio: ['ignore', 'ignore', 'inherit'],
    env: { ...process.env, ...folders },
  });
  const base = `http://127.0.0.1:${port}`;
  try {
    await waitForDriver(base, driver);
  } catch (error) {
    driver.kill('SIGTERM');
    throw error;
  }
  return { base, driver };
}

/**
 * A session on the engine's own small browser, for pages that must be seen under their own
 * policy rather than the program's, such as exported pages.
 */
export async function launchBrowser(): Promise<{ session: WebDriverSession; pid(): number; close(): Promise<void> }> {
  const { base, driver } = await startDriver(freshFolders());
  try {
    const session = await WebDriverSession.create(base, {
      'webkitgtk:browserOptions': { binary: miniBrowser, args: ['--automation'] },
    });
    return {
      session,
      pid: () => programOf(driver, miniBrowser),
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

export async function launchApp(options: LaunchOptions = {}): Promise<RunningApp> {
  const { base, driver } = await startDriver(options.folders ?? freshFolders());
  try {
    const session = await WebDriverSession.create(base, {
      'webkitgtk:browserOptions': {
        binary: options.binary ?? binary,
        args: ['--automation', ...(options.args ?? []), ...(options.files ?? [])],
      },
    });
    // Page-side waits run up to a minute on a busy machine; the script limit lies above them.
    await session.setTimeouts(120000);
    await waitForPage(session);
    return {
      session,
      pid: () => programOf(driver, options.binary),
      async close() {
        await session.quit();
        driver.kill('SIGTERM');
      },
      async kill() {
        const pid = programOf(driver, options.binary);
        process.kill(pid, 'SIGKILL');
        await exited(pid);
        await session.quit().catch(() => undefined);
        driver.kill('SIGTERM');
      },
    };
  } catch (error) {
    driver.kill('SIGTERM');
    throw error;
  }
}

async function waitForPage(session: WebDriverSession): Promise<void> {
  const loaded = await eventually(() => session.execute<boolean>('return document.readyState === "complete" && !!window.__NIVRA_SHELL__;'));
  if (!loaded) throw new Error('the page did not load');
}

/** A fresh folder with the given files (text or bytes). */
export function fixtureFolder(files: Record<string, string | Uint8Array>): string {
  const folder = mkdtempSync(join(tmpdir(), 'nivra-e2e-'));
  for (const [name, content] of Object.entries(files)) writeFileSync(join(folder, name), content);
  return folder;
}

/** Runs the program to its end without a driver; answers its exit code and what it wrote on standard error. */
export function runProgram(args: string[], options: { cwd?: string; env?: NodeJS.ProcessEnv; limitMs?: number } = {}): Promise<{ code: number | null; stderr: string }> {
  return new Promise((resolveExit, reject) => {
    const env = options.env ?? { ...process.env, ...freshFolders() };
    const child = spawn(binary, args, { cwd: options.cwd, env, stdio: ['ignore', 'ignore', 'pipe'] });
    let stderr = '';
    child.stderr.on('data', (chunk) => (stderr += chunk));
    const timer = setTimeout(() => {
      child.kill('SIGKILL');
      reject(new Error('the program did not stop'));
    }, options.limitMs ?? 30000);
    child.on('exit', (code) => {
      clearTimeout(timer);
      resolveExit({ code, stderr });
    });
  });
}

/**
 * Runs the program once more, as a second launch would, and waits up to `limitMs` for it to
 * exit; a storm of launches on a busy machine needs longer.
 */
export function secondLaunch(args: string[], cwd: string, limitMs = 15000): Promise<number | null> {
  return new Promise((resolveExit, reject) => {
    const child = spawn(binary, args, { cwd, stdio: 'ignore' });
    const timer = setTimeout(() => {
      child.kill('SIGKILL');
      reject(new Error('the second launch did not exit'));
    }, limitMs);
    child.on('exit', (code) => {
      clearTimeout(timer);
      resolveExit(code);
    });
  });
}
