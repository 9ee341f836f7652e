import type { MarkdownIt } from 'markdown-it';

/** A math plugin bound to its options; it installs itself on a converter. */
export type MathPlugin = (md: MarkdownIt) => void;

// Kept apart from the converter so that the page can know about math without loading the
// Markdown engine, which the render worker runs.
let mathPlugin: MathPlugin | null = null;

const mathPattern = /\$\$|```math|(^|[^\\$\w])\$(?=[^\s$\d])[^$\n]*[^\s\\$]\$(?![\w$])/m;

/** Whether a text seems to hold math; a dollar sign followed by a digit (a price) does not count. */
export function looksLikeMath(text: string): boolean {
  return mathPattern.test(text);
}

export function isMathLoaded(): boolean {
  return mathPlugin !== null;
}

/** The plugin registered last, or null before math was loaded. */
export function registeredMathPlugin(): MathPlugin | null {
  return mathPlugin;
}

/** Stores the math plugin; the next math-enabled conversion builds a fresh converter with it. */
export function registerMathPlugin(plugin: MathPlugin): void {
  mathPlugin = plugin;
}
