import type { MarkdownIt } from 'markdown-it';

/**
 * The first word of a fence's info string, after backslash and entity unescaping, in the
 * case the author wrote; empty without an info string. The renderer and the structure rules
 * both use it, so a block drawn as a diagram is always counted as one.
 */
export function fenceLanguage(md: MarkdownIt, info: string): string {
  return md.utils.unescapeAll(info).trim().split(/\s+/, 1)[0];
}

/** What a fenced block holds, by its language: a diagram, a formula, or code. */
export function fenceKind(md: MarkdownIt, info: string): 'diagram' | 'math' | 'code' {
  const language = fenceLanguage(md, info).toLowerCase();
  if (language === 'mermaid') return 'diagram';
  return language === 'math' ? 'math' : 'code';
}
