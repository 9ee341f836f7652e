export { default as Bar } from './XmlBar.svelte';
export { default as Status } from './XmlStatus.svelte';
export { default as View } from './XmlView.svelte';
export { xmlOutlineNote as outlineNote } from './outline';
