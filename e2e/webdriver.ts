// A small W3C WebDriver client: just what the end-to-end tests use.

type Json = unknown;

export class WebDriverError extends Error {}

/** One input source of an action sequence: its ticks run in step with the other sources'. */
export interface InputSource {
  type: 'key' | 'pointer' | 'none';
  id: string;
  parameters?: { pointerType: 'mouse' | 'pen' | 'touch' };
  actions: Record<string, Json>[];
}

export class WebDriverSession {
  constructor(
    private readonly base: string,
    readonly id: string,
    /** What the driver says of the program it runs: its name and version among them. */
    readonly capabilities: Record<string, unknown> = {},
  ) {}

  static async create(base: string, capabilities: Record<string, unknown>): Promise<WebDriverSession> {
    const value = (await request(base, 'POST', '/session', { capabilities: { alwaysMatch: capabilities } })) as {
      sessionId: string;
      capabilities: Record<string, unknown>;
    };
    return new WebDriverSession(base, value.sessionId, value.capabilities);
  }

  private call(method: string, path: string, body?: Json): Promise<Json> {
    return request(this.base, method, `/session/${this.id}${path}`, body);
  }

  /** Runs a function body in the page; `args` arrive as `arguments`. */
  execute<T>(script: string, ...args: Json[]): Promise<T> {
    return this.call('POST', '/execute/sync', { script, args }) as Promise<T>;
  }

  /** Runs an async function body in the page and waits for the promise it returns. */
  async run<T>(body: string, ...args: Json[]): Promise<T> {
    const script = `const done = arguments[arguments.length - 1];
      (async (...args) => { ${body} })(...Array.prototype.slice.call(arguments, 0, -1))
        .then((value) => done({ ok: true, value }), (error) => done({ ok: false, error: String(error && error.message !== undefined ? error.message : error) }));`;
    const outcome = (await this.call('POST', '/execute/async', { script, args })) as {
      ok: boolean;
      value?: T;
      error?: string;
    };
    if (!outcome.ok) throw new WebDriverError(outcome.error);
    return outcome.value as T;
  }

  /** Performs real input (keys, pointer) through the browser's event path, then releases everything held. */
  async actions(sources: InputSource[]): Promise<void> {
    await this.call('POST', '/actions', { actions: sources });
    await this.call('DELETE', '/actions');
  }

  /** Presses the keys together, in order, and releases them in reverse: `chord(Keys.control, 'e')`. */
  chord(...keys: string[]): Promise<void> {
    const down = keys.map((value) => ({ type: 'keyDown', value }));
    const up = [...keys].reverse().map((value) => ({ type: 'keyUp', value }));
    return this.actions([{ type: 'key', id: 'keyboard', actions: [...down, ...up] }]);
  }

  /** Types the text one key at a time, `gapMs` apart. */
  type(text: string, gapMs = 0): Promise<void> {
    const actions = [...text].flatMap((value) => [{ type: 'keyDown', value }, { type: 'keyUp', value }, ...(gapMs > 0 ? [{ type: 'pause', duration: gapMs }] : [])]);
    return this.actions([{ type: 'key', id: 'keyboard', actions }]);
  }

  async screenshot(): Promise<Buffer> {
    const base64 = (await this.call('GET', '/screenshot')) as string;
    return Buffer.from(base64, 'base64');
  }

  /** The first element matching a CSS selector, as the driver's element id. */
  async findElement(selector: string): Promise<string> {
    const value = (await this.call('POST', '/element', { using: 'css selector', value: selector })) as Record<string, string>;
    return Object.values(value)[0];
  }

  /**
   * Types into an element with real key events. Modifier keys (Keys.control, Keys.shift)
   * stay down to the end of the text; send a shortcut and plain text in separate calls.
   */
  async sendKeys(selector: string, text: string): Promise<void> {
    const element = await this.findElement(selector);
    await this.call('POST', `/element/${element}/value`, { text });
  }

  /**
   * Clicks the element with real pointer input, as the driver's element click does: it
   * waits for any page load the click starts.
   */
  async click(selector: string): Promise<void> {
    const element = await this.findElement(selector);
    await this.call('POST', `/element/${element}/click`, {});
  }

  async navigate(url: string): Promise<void> {
    await this.call('POST', '/url', { url });
  }

  title(): Promise<string> {
    return this.call('GET', '/title') as Promise<string>;
  }

  /** Resizes the program's window; the page sees the new viewport once the window manager agrees. */
  async setWindowRect(rect: { width: number; height: number }): Promise<void> {
    await this.call('POST', '/window/rect', rect);
  }

  /**
   * Gives the program's window the keyboard focus, as a user's click on it would; without a
   * window manager it never gets it otherwise, and an unfocused page matches no :focus style.
   */
  async focusWindow(): Promise<void> {
    const handle = await this.call('GET', '/window');
    await this.call('POST', '/window', { handle });
  }

  async setTimeouts(script: number): Promise<void> {
    await this.call('POST', '/timeouts', { script });
  }

  async quit(): Promise<void> {
    await request(this.base, 'DELETE', `/session/${this.id}`).catch(() => undefined);
  }
}

async function request(base: string, method: string, path: string, body?: Json): Promise<Json> {
  const response = await fetch(base + path, {
    method,
    headers: body === undefined ? undefined : { 'content-type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const payload = (await response.json()) as { value: Json };
  if (!response.ok) {
    const value = payload.value as { error?: string; message?: string };
    throw new WebDriverError(`${method} ${path}: ${value?.error ?? response.status} ${value?.message ?? ''}`);
  }
  return payload.value;
}

/** Special keys of the protocol, for `sendKeys`. */
export const Keys = {
  release: '\uE000',
  shift: '\uE008',
  control: '\uE009',
  alt: '\uE00A',
  escape: '\uE00C',
  end: '\uE010',
  home: '\uE011',
  pageUp: '\uE00E',
  pageDown: '\uE00F',
  backspace: '\uE003',
  enter: '\uE007',
  f10: '\uE03A',
  arrowLeft: '\uE012',
  arrowRight: '\uE014',
} as const;
