// The engine's converter and first-part choice, bundled into the page by host-md-open.run.ts.
export { convertFirstPart, convertMarkdown } from '../ui/render/converter';
export { firstPartEnd } from '../ui/render/first-part';
