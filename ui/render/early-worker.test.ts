import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
// The page's first script starts the worker; the test evaluates its text as the page loads it.
import script from '../public/theme-init.js?raw';
import { EARLY_WORKER_FILE, takeEarlyWorker } from './early-worker';

function runPageScript(): void {
  vi.stubGlobal('matchMedia', () => ({ matches: false }));
  new Function(script)();
}

describe('the render worker started with the page', () => {
  class FakeWorker {
    static made: FakeWorker[] = [];
    onerror: ((event: Event) => void) | null = null;
    terminated = false;
    constructor(
      readonly url: string,
      readonly options: WorkerOptions,
    ) {
      FakeWorker.made.push(this);
    }
    terminate(): void {
      this.terminated = true;
    }
  }
  const page = window as { __NIVRA_LAUNCH__?: unknown; __NIVRA_RENDER_WORKER__?: unknown };

  beforeEach(() => {
    FakeWorker.made = [];
    vi.stubGlobal('Worker', FakeWorker);
  });
  afterEach(() => {
    vi.unstubAllGlobals();
    delete page.__NIVRA_LAUNCH__;
    delete page.__NIVRA_RENDER_WORKER__;
  });

  test.each([
    ['a file named at launch', ['/docs/a.md'], 1],
    ['no file', [], 0],
    ['no launch list', undefined, 0],
  ])('with %s, %i started', (_name, launch, count) => {
    if (launch) page.__NIVRA_LAUNCH__ = launch;
    runPageScript();
    expect(FakeWorker.made).toHaveLength(count);
    expect(page.__NIVRA_RENDER_WORKER__ !== undefined).toBe(count > 0);
  });

  test('the engine takes it over once, under the name the build gives the worker', () => {
    page.__NIVRA_LAUNCH__ = ['/docs/a.md'];
    runPageScript();
    const [made] = FakeWorker.made;
    expect([made.url, made.options.type]).toEqual([`/${EARLY_WORKER_FILE}`, 'module']);
    expect(takeEarlyWorker(page)).toBe(made);
    expect(made.onerror).toBeNull();
    expect(takeEarlyWorker(page)).toBeNull();
  });

  test('one whose code failed to load before the engine asked is ended, and the engine starts its own', () => {
    page.__NIVRA_LAUNCH__ = ['/docs/a.md'];
    runPageScript();
    const [made] = FakeWorker.made;
    const failure = new Event('error', { cancelable: true });
    made.onerror?.(failure);
    expect(failure.defaultPrevented).toBe(true);
    expect(takeEarlyWorker(page)).toBeNull();
    expect(made.terminated).toBe(true);
  });
});
