// The overlays load together, apart from the start-up code.
export { default as CommandPalette } from './CommandPalette.svelte';
export { default as ShortcutsDialog } from './ShortcutsDialog.svelte';
