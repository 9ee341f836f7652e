import type { Document } from '../model/document.svelte';
import type { FlowContext } from './flow-context';

/** The name without its last extension, or "Document" when nothing remains. */
function bareName(name: string): string {
  return name.replace(/\.[^.]+$/, '') || 'Document';
}

/**
 * What a Markdown document calls itself (its front matter title, else its first heading,
 * else its file name), for the names of what is made from it. Other kinds, and a failed
 * load of the code that reads the title, give the file name.
 */
export async function titleOf(flow: FlowContext, doc: Document): Promise<string> {
  if (doc.kind !== 'markdown' || !flow.documentTitle) return bareName(doc.name);
  try {
    return await flow.documentTitle(doc.name, doc.text, flow.settings.value);
  } catch (error) {
    console.error('The document’s title could not be read:', error);
    return bareName(doc.name);
  }
}

// Characters no file name may hold on one system or another, and control characters.
const unsafeInFileName = /[\\/:*?"<>|\u0000-\u001f\u007f]+/g;
const FILE_NAME_LIMIT = 120;

/** A title made fit to stand as a file name, without extension; "" when nothing fit remains. */
export function fileNameOfTitle(title: string): string {
  const characters = [...title.replace(unsafeInFileName, ' ').replace(/\s+/g, ' ').trim()];
  return characters
    .slice(0, FILE_NAME_LIMIT)
    .join('')
    .trim()
    .replace(/^\.+|\.+$/g, '')
    .trim();
}
