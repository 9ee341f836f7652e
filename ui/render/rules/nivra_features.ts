import type { StateCore } from 'markdown-it';
import { fenceKind } from '../fence-language';
import type { RenderEnv } from '../render-result';

/**
 * Notes what the reader must prepare for this document: the sanitizer for raw HTML (task
 * checkboxes are ours, not raw), diagrams, code highlighting, and the front matter block.
 */
export function nivra_features(state: StateCore): void {
  const record = (state.env as RenderEnv).nivra;
  for (const token of state.tokens) {
    switch (token.type) {
      case 'html_block':
        record.hasRawHtml = true;
        break;
      case 'front_matter':
        if (record.frontMatter === null) record.frontMatter = token.content;
        break;
      case 'fence': {
        const kind = fenceKind(state.md, token.info);
        if (kind === 'diagram') record.hasMermaid = true;
        else if (kind === 'code') record.hasCode = true;
        break;
      }
      case 'inline':
        if (!record.hasRawHtml && token.children?.some((child) => child.type === 'html_inline' && !child.meta?.nivraTask)) {
          record.hasRawHtml = true;
        }
        break;
    }
  }
}
