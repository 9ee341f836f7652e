import { ClosedTabs } from '../model/closed-tabs.svelte';
import type { Document } from '../model/document.svelte';
import type { LifecycleContext } from './lifecycle-ui';

/** The context plus the little state the flows share. */
export interface FlowContext extends LifecycleContext {
  /** Ids of documents being saved right now: never saved twice at once, skipped by the external check. */
  saving: Set<string>;
  /** Set while an external-change check runs. */
  checking: boolean;
  /** The last open in line: opens run one after another, so an overlapping open of the same file finds its tab. */
  opening: Promise<unknown>;
  /** Files closed in this run, for reopening. */
  closedTabs: ClosedTabs;
}

export function createFlowContext(context: LifecycleContext): FlowContext {
  return { ...context, saving: new Set(), checking: false, opening: Promise.resolve(), closedTabs: new ClosedTabs() };
}

export function isOpen(flow: FlowContext, doc: Document): boolean {
  return flow.tabs.documents.includes(doc);
}
