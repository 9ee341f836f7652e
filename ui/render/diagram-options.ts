import type { MermaidConfig } from 'mermaid';

/** The palette a diagram is drawn in: the reader's light or dark, the export's light. */
export type DiagramTheme = 'light' | 'dark';

/**
 * Keys a diagram's own init directive may not change. Without this list a document could
 * loosen the security level, bring its own CSS or fonts, or turn HTML labels back on.
 */
export const SECURED_KEYS = [
  'secure', 'securityLevel', 'startOnLoad', 'maxTextSize', 'suppressErrorRendering', 'maxEdges',
  'theme', 'themeCSS', 'themeVariables', 'fontFamily', 'altFontFamily', 'darkMode', 'htmlLabels',
];

/** The library configuration for one diagram theme. */
export function diagramConfig(theme: DiagramTheme): MermaidConfig {
  return {
    startOnLoad: false,
    securityLevel: 'strict',
    secure: [...SECURED_KEYS],
    // Labels as SVG text need no embedded HTML, which the SVG profile would strip anyway.
    htmlLabels: false,
    flowchart: { htmlLabels: false },
    theme: theme === 'dark' ? 'dark' : 'neutral',
    fontFamily: 'inherit',
  };
}
