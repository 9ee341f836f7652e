export { default as Bar } from './JsonBar.svelte';
export { default as Status } from './JsonStatus.svelte';
export { default as View } from './JsonView.svelte';
export { jsonOutlineNote as outlineNote } from './outline';
