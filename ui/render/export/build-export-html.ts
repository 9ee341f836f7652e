import type { Settings } from '../../settings/settings-record';
import themeTokens from '../../styles/themes.css?raw';
import { drawDiagrams } from '../diagram-blocks';
import { applyCachedHighlights, highlightCodeBlocks } from '../highlight-blocks';
import readingTypography from '../markdown-body.css?raw';
import highlightColours from '../highlight-tokens.css?raw';
import { readingProperties } from '../reading-properties';
import { exportPage } from './export-template';
import { embeddedMathStyles, mathFacesIn } from './math-styles';
import { prepareExportContent } from './prepare-export';

// Laid out but out of sight, so that diagrams can measure their text.
const hiddenContainerStyle = 'position: fixed; left: -10000px; top: 0; width: 900px; visibility: hidden;';

async function finishBlocks(container: HTMLElement, settings: Settings): Promise<void> {
  await highlightCodeBlocks(container);
  // The highlighter leaves blocks unmarked only when it could not be loaded.
  if (applyCachedHighlights(container)) throw new Error('Code highlighting could not be loaded.');
  if (settings.renderDiagrams && container.querySelector('.mermaid-block')) await drawDiagrams(container, 'light');
}

/** The math style sheet with the fonts the laid out math in `container` uses, or nothing without math. */
async function mathStylesFor(container: HTMLElement): Promise<string | undefined> {
  if (!container.querySelector('.katex')) return undefined;
  return embeddedMathStyles(mathFacesIn(container));
}

/**
 * The self-contained page of a rendered document: code coloured, diagrams drawn in the
 * light palette, the application's style sheets written in and a policy that runs no
 * script, titled `title`. Remote media keep their addresses, to load wherever the page is
 * opened, unless `remoteMedia` is "links". Rejects when the highlighter or the diagram
 * library cannot be loaded.
 */
export async function buildExportHtml(title: string, html: string, settings: Settings, remoteMedia: 'addresses' | 'links' = 'addresses'): Promise<string> {
  const container = document.createElement('div');
  container.setAttribute('style', hiddenContainerStyle);
  container.className = 'markdown-body';
  container.innerHTML = html;
  document.body.append(container);
  let mathStyles: string | undefined;
  try {
    await finishBlocks(container, settings);
    mathStyles = await mathStylesFor(container);
  } finally {
    container.remove();
  }
  // A remote source given to an element of this page starts a fetch even while the element
  // is detached; a document without a window fetches nothing.
  const content = document.implementation.createHTMLDocument('').adoptNode(container);
  prepareExportContent(content, remoteMedia === 'addresses');
  return exportPage({
    title,
    mathStyles,
    reading: readingProperties(settings),
    styleSheets: [themeTokens, readingTypography, highlightColours],
    body: content.innerHTML,
  });
}
