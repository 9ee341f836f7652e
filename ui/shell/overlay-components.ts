// The overlays' components, loaded together on first need so that none of them weighs on start-up.
export { default as AboutDialog } from './about/AboutDialog.svelte';
export { default as SettingsPanel } from './settings-panel/SettingsPanel.svelte';
