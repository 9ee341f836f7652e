export { default as OpenDocumentsList } from './OpenDocumentsList.svelte';
export { default as TabMenu } from './TabMenu.svelte';
