/** About `bytes` characters of mixed Markdown: headings, lists, tasks, tables, code, footnotes, links. */
export function mixedCorpus(bytes: number): string;
/** About `bytes` characters dense with footnotes, task lists and tables. */
export function noteCorpus(bytes: number): string;
/** `count` paragraphs with one footnote each, and their definitions at the end. */
export function footnoteCorpus(count: number): string;
