// The overlays load together, apart from the start-up code.
export { default as CommandPalette } from './CommandPalette.svelte';
export { default as ShortcutsDialog } from './ShortcutsDialog.svelte';
export { default as AboutDialog } from './about/AboutDialog.svelte';
export { default as SettingsPanel } from './settings-panel/SettingsPanel.svelte';
