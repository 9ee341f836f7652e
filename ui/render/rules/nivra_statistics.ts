import type { StateCore, Token } from 'markdown-it';
import { fenceKind } from '../fence-language';
import type { DocumentStats, RenderEnv } from '../render-result';
import { startLine } from '../token-line';
import { countWords } from '../word-count';

function countInline(stats: DocumentStats, inline: Token): void {
  for (const child of inline.children ?? []) {
    switch (child.type) {
      case 'text':
      case 'code_inline':
        stats.words += countWords(child.content);
        break;
      case 'image':
        if (inline.map) stats.images.push(inline.map[0]);
        break;
      case 'link_open':
        stats.links += 1;
        break;
    }
  }
}

/** Counts words and links, and lists the lines of code blocks, diagrams, tables and images. */
export function nivra_statistics(state: StateCore): void {
  const stats = (state.env as RenderEnv).nivra.stats;
  for (const token of state.tokens) {
    switch (token.type) {
      case 'fence': {
        const kind = fenceKind(state.md, token.info);
        if (kind === 'diagram') stats.diagrams.push(startLine(token));
        else if (kind === 'code') stats.codeBlocks.push(startLine(token));
        break;
      }
      case 'code_block':
        stats.codeBlocks.push(startLine(token));
        break;
      case 'table_open':
        stats.tables.push(startLine(token));
        break;
      case 'inline':
        countInline(stats, token);
        break;
    }
  }
  stats.images = [...new Set(stats.images)];
}
