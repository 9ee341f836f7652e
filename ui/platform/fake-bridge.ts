import type { ShellBridge } from './bridge';

type Answer = (args: unknown, options?: { headers?: Record<string, string> }) => unknown;

/** A stand-in for the host's bridge: answers commands from a table and records every call. */
export class FakeBridge implements ShellBridge {
  calls: { command: string; args: unknown; headers?: Record<string, string> }[] = [];
  private answers = new Map<string, Answer>();
  private listeners = new Map<string, Set<(payload: unknown) => void>>();

  /** Answers the command with the function's result; a thrown string becomes the rejection. */
  on(command: string, answer: Answer): this {
    this.answers.set(command, answer);
    return this;
  }

  async invoke(command: string, args?: Record<string, unknown> | ArrayBuffer | Uint8Array, options?: { headers?: Record<string, string> }): Promise<unknown> {
    this.calls.push({ command, args, headers: options?.headers });
    const answer = this.answers.get(command);
    if (!answer) throw `Other|unknown command ${command}`;
    return answer(args, options);
  }

  listen(event: string, handler: (payload: unknown) => void): () => void {
    const set = new Set(this.listeners.get(event));
    set.add(handler);
    this.listeners.set(event, set);
    return () => {
      const remaining = new Set(this.listeners.get(event));
      remaining.delete(handler);
      this.listeners.set(event, remaining);
    };
  }

  emit(event: string, payload?: unknown): void {
    for (const handler of this.listeners.get(event) ?? []) handler(payload);
  }

  listenerCount(event: string): number {
    return this.listeners.get(event)?.size ?? 0;
  }

  commands(): string[] {
    return this.calls.map((call) => call.command);
  }
}
