import type { Settings } from '../../settings/settings-record';
import { titleOfRender } from '../document-title';
import { loadSanitizer, looksLikeMath, renderMarkdown } from '../engine';
import { loadMath } from '../math-loader';
import type { RenderResult } from '../render-result';
import { buildExportHtml } from './build-export-html';

/**
 * Converts the text afresh rather than taking the reader's last result, so an export right
 * after typing holds the last keystrokes, and the window and the command line write the
 * same page for the same text. Math and the safety filter are loaded first when needed.
 */
async function renderForExport(text: string, settings: Settings): Promise<RenderResult> {
  const options = { boldAsHeadings: settings.boldAsHeadings, math: settings.renderMath };
  if (options.math && looksLikeMath(text)) await loadMath();
  let result = renderMarkdown(text, options);
  if (result.needsSanitizer) {
    await loadSanitizer();
    result = renderMarkdown(text, options);
  }
  return result;
}

/**
 * The exported page of a Markdown text named `name`, titled as the document calls itself.
 * A page made for `printing` is shown by the program itself, so it loads remote media only
 * when the settings let the reader.
 */
export async function exportDocumentPage(name: string, text: string, settings: Settings, printing = false): Promise<string> {
  const remoteMedia = printing && !settings.remoteImages ? 'links' : 'addresses';
  const result = await renderForExport(text, settings);
  return buildExportHtml(titleOfRender(result, name), result.html, settings, remoteMedia);
}
