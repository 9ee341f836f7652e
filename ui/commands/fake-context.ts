import type { Document } from '../model/document.svelte';
import { TabStore } from '../model/tabs.svelte';
import type { Settings } from '../settings/settings-record';
import { DEFAULT_SETTINGS } from '../settings/settings-record';
import type { CommandContext } from './command-table';

/** A command context that records what ran, over a real tab store and a plain settings record. */
export function fakeCommandContext(tabs = new TabStore()) {
  const calls: string[] = [];
  let value: Settings = { ...DEFAULT_SETTINGS };
  let mode: 'read' | 'edit' | 'split' = 'read';
  const record = (name: string) => () => {
    calls.push(name);
  };
  // Nowhere to go until a test says otherwise.
  const history = {
    canGoBack: false,
    canGoForward: false,
    back: () => calls.push('back') > 0,
    forward: () => calls.push('forward') > 0,
  };
  const context: CommandContext = {
    tabs,
    settings: {
      get value() {
        return value;
      },
      update: (changes) => {
        value = { ...value, ...changes };
      },
    },
    mode: () => mode,
    activate: (doc: Document) => {
      tabs.activate(doc.id);
      calls.push(`activate ${doc.name}`);
    },
    openFromDialog: record('openFromDialog'),
    newDocument: record('newDocument'),
    saveDocument: record('saveDocument'),
    saveDocumentAs: record('saveDocumentAs'),
    exportDocument: record('exportDocument'),
    printDocument: record('printDocument'),
    closeTab: record('closeTab'),
    saveAll: record('saveAll'),
    reopenClosedTab: record('reopenClosedTab'),
    closeOtherTabs: (doc) => calls.push(`closeOtherTabs ${doc.name}`),
    closeSavedTabs: record('closeSavedTabs'),
    setMode: (next) => {
      mode = next;
      calls.push(`setMode ${next}`);
    },
    toggleContents: record('toggleContents'),
    history,
    find: () => {
      calls.push('find');
      return true;
    },
    toggleFollow: record('toggleFollow'),
    changeTextSize: (step) => calls.push(`changeTextSize ${step}`),
    openSample: record('openSample'),
    openPalette: record('openPalette'),
    openSettings: record('openSettings'),
    openShortcuts: record('openShortcuts'),
    openAbout: record('openAbout'),
  };
  return { context, calls, tabs, history, settings: () => value, setMode: (next: typeof mode) => (mode = next) };
}
