import type { Document } from '../model/document.svelte';
import { ParseTrigger, type StructureFormat } from './parse-trigger';
import type { StructuredState } from './structured-state.svelte';
import type { StructureSlot } from './viewer-host';

/** A format's one parse trigger, publishing to its state and to the shell's structure slot. */
export interface Publication<S> {
  /** Its cache and timer serve every tab of the format. */
  readonly trigger: { run(doc: Document): void; leave(): void };
  /** Where published outlines and summaries go from now on. */
  connect(slot: StructureSlot<S>): void;
}

export function createPublication<R, P extends { readonly text: string }, S>(
  state: StructuredState<Document, P>,
  format: StructureFormat<R, P, S>,
  parseInBackground: (text: string) => Promise<R>,
): Publication<S> {
  let slot: StructureSlot<S> | null = null;
  const trigger = new ParseTrigger<Document, R, P, S>(
    format,
    {
      publish(doc, parsed, outline, summary) {
        state.publish(doc, parsed);
        slot?.publish(doc, outline, summary);
      },
    },
    {
      parseInBackground,
      setTimer: (callback, ms) => setTimeout(callback, ms),
      clearTimer: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
    },
  );
  return { trigger, connect: (target) => (slot = target) };
}
