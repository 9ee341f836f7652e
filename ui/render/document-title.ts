import { parse } from 'yaml';
import { renderMarkdown } from './engine';
import { exportTitle } from './export/export-template';
import type { RenderOptions, RenderResult } from './render-result';

/** The `title` of a front matter block, or null when it names none or is not YAML that can be read. */
export function frontMatterTitle(frontMatter: string): string | null {
  let data: unknown;
  try {
    data = parse(frontMatter);
  } catch {
    // Front matter is shown and never interpreted otherwise: a broken block simply names no title.
    return null;
  }
  if (data === null || typeof data !== 'object' || Array.isArray(data)) return null;
  const title: unknown = (data as Record<string, unknown>).title;
  if (typeof title !== 'string' && typeof title !== 'number') return null;
  return String(title).replace(/\s+/g, ' ').trim() || null;
}

/**
 * What a rendered Markdown document calls itself: its front matter's `title`, else the text
 * of its first heading (bold lines taken as headings do not count), else the name without
 * its extension, or "Document" when nothing remains of that.
 */
export function titleOfRender(result: Pick<RenderResult, 'frontMatter' | 'outline'>, name: string): string {
  const fromFrontMatter = result.frontMatter === null ? null : frontMatterTitle(result.frontMatter);
  if (fromFrontMatter) return fromFrontMatter;
  const heading = result.outline
    .find((entry) => !entry.pseudo)
    ?.text.replace(/\s+/g, ' ')
    .trim();
  return heading || exportTitle(name);
}

/** The title of a Markdown text, as `titleOfRender` gives it for the text's render. */
export function documentTitle(text: string, name: string, options: RenderOptions): string {
  return titleOfRender(renderMarkdown(text, options), name);
}
