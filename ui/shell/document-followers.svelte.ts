import { tick, untrack } from 'svelte';
import { documentKind } from '../kinds/kinds';
import type { Lifecycle } from '../lifecycle/lifecycle';
import type { TabStore } from '../model/tabs.svelte';
import { keepFinishedBlocksOf } from '../render/block-finishing';
import type { RenderScheduler } from '../render/render-scheduler.svelte';
import type { SettingsStore } from '../settings/settings.svelte';
import { RenderTrigger } from './render-trigger';

/** What follows the open documents, and what they are read from. */
export interface DocumentFollowers {
  tabs: Pick<TabStore, 'active' | 'activeId' | 'documents'>;
  settings: Pick<SettingsStore, 'value'>;
  scheduler: Pick<RenderScheduler, 'schedule' | 'keepOnly'>;
  lifecycle: Pick<Lifecycle, 'scheduleDrafts' | 'scheduleSession' | 'syncWatches'>;
  updateWindowTitle(): void;
  /** What the panes show: reading it subscribes to each mode switch and each new content shown. */
  shown(): unknown;
  /** Takes a followed document's panes to their end and keeps them there as they grow; answers the release. */
  keepAtEnd(): () => void;
}

/**
 * Follows the open documents and the settings they depend on, each change to its one owner:
 * the active document's title, renders and followed end, the render cache of the open ones,
 * every one's draft and place among the tabs kept for the next start, and the files watched.
 * Each is told once at the start and again on every change it depends on, until the answered stop.
 */
export function followDocuments(followers: DocumentFollowers): () => void {
  const { tabs, settings, scheduler, lifecycle } = followers;
  const trigger = new RenderTrigger();
  return $effect.root(() => {
    $effect(() => {
      const doc = tabs.active;
      void doc?.name;
      void doc?.dirty;
      untrack(followers.updateWindowTitle);
    });

    // Loads, reloads, task toggles and setting changes render at once; typing waits for the
    // scheduler's delay. Asked before the document's views mount, so the worker converts while they do.
    $effect.pre(() => {
      const doc = tabs.active;
      if (doc && !documentKind(doc.kind).renders(doc)) return;
      void doc?.text;
      const request = trigger.request(doc, settings.value.boldAsHeadings, settings.value.renderMath);
      untrack(() => scheduler.schedule(request));
    });

    // What belonged to closed documents goes: their renders and their coloured and drawn blocks.
    $effect(() => {
      const open = tabs.documents;
      untrack(() => {
        scheduler.keepOnly(open);
        keepFinishedBlocksOf(new Set(open.map((other) => other.id)));
      });
    });

    // Every change of any open document's text or saved state restarts the draft timer.
    $effect(() => {
      for (const open of tabs.documents) {
        void open.textSlices;
        void open.dirty;
      }
      untrack(() => lifecycle.scheduleDrafts());
    });

    // Which files are open, in which order and mode, and which is shown: the tabs kept for the next start.
    $effect(() => {
      for (const open of tabs.documents) {
        void open.ref;
        void open.mode;
      }
      void tabs.activeId;
      void settings.value.reopenDocuments;
      untrack(() => lifecycle.scheduleSession());
    });

    // The open documents' files and the setting; reading them in the sync is what re-runs it.
    $effect(() => lifecycle.syncWatches());

    // A followed document's panes go to their end after every change, content shown and mode
    // switch, once the panes show it.
    $effect(() => {
      const doc = tabs.active;
      if (!doc?.following) return;
      void doc.revision;
      followers.shown();
      let live = true;
      let release = () => {};
      void tick().then(() => {
        if (live) release = followers.keepAtEnd();
      });
      return () => {
        live = false;
        release();
      };
    });
  });
}
