import type { Document } from '../../model/document.svelte';
import type { StructureSlot } from '../viewer-host';
import { parseJsonInBackground } from './background-parse';
import { jsonState } from './json-state.svelte';
import { JsonParseTrigger } from './parse-trigger';
import type { JsonSummary } from './summary';

let slot: StructureSlot<JsonSummary> | null = null;

/** The UI's one parse trigger for JSON documents; its cache and timer serve every JSON tab. */
export const jsonParseTrigger = new JsonParseTrigger<Document>(
  {
    publish(doc, parsed, outline, summary) {
      jsonState.publish(doc, parsed);
      slot?.publish(doc, outline, summary);
    },
  },
  {
    parseInBackground: parseJsonInBackground,
    setTimer: (callback, ms) => setTimeout(callback, ms),
    clearTimer: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
  },
);

/** Where published outlines and summaries go from now on. */
export function connectStructureSlot(target: StructureSlot<JsonSummary>): void {
  slot = target;
}
