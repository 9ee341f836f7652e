import type { MermaidConfig } from 'mermaid';

/** The palette a diagram is drawn in: the reader's light or dark, the export's light. */
export type DiagramTheme = 'light' | 'dark';

/**
 * Keys a diagram's own init directive may not change. Without this list a document could
 * loosen the security level, bring its own CSS or fonts, or turn HTML labels back on.
 */
export const SECURED_KEYS = [
  'secure',
  'securityLevel',
  'startOnLoad',
  'maxTextSize',
  'suppressErrorRendering',
  'maxEdges',
  'theme',
  'themeCSS',
  'themeVariables',
  'fontFamily',
  'altFontFamily',
  'darkMode',
  'htmlLabels',
];

/**
 * The one font diagrams are measured and drawn in, the same in the reader and in every
 * export: a drawing measured in one font and shown in another has text overflowing its
 * boxes, and two exports of the same document must lay it out alike.
 */
export const DIAGRAM_FONT = '"DejaVu Sans", sans-serif';
export const DIAGRAM_FONT_SIZE = 16;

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
    fontFamily: DIAGRAM_FONT,
    fontSize: DIAGRAM_FONT_SIZE,
    themeVariables: { fontFamily: DIAGRAM_FONT, fontSize: `${DIAGRAM_FONT_SIZE}px` },
  };
}
