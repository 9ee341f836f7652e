/** What each diagram is called by the keyword its source opens with. */
const kinds = new Map<string, string>([
  ['flowchart', 'Flowchart diagram'],
  ['flowchart-elk', 'Flowchart diagram'],
  ['graph', 'Flowchart diagram'],
  ['sequenceDiagram', 'Sequence diagram'],
  ['classDiagram', 'Class diagram'],
  ['classDiagram-v2', 'Class diagram'],
  ['stateDiagram', 'State diagram'],
  ['stateDiagram-v2', 'State diagram'],
  ['erDiagram', 'Entity relationship diagram'],
  ['journey', 'User journey diagram'],
  ['gantt', 'Gantt chart'],
  ['pie', 'Pie chart'],
  ['quadrantChart', 'Quadrant chart'],
  ['requirementDiagram', 'Requirement diagram'],
  ['gitGraph', 'Git graph'],
  ['C4Context', 'C4 diagram'],
  ['C4Container', 'C4 diagram'],
  ['C4Component', 'C4 diagram'],
  ['C4Dynamic', 'C4 diagram'],
  ['C4Deployment', 'C4 diagram'],
  ['mindmap', 'Mind map'],
  ['timeline', 'Timeline'],
  ['sankey-beta', 'Sankey diagram'],
  ['xychart-beta', 'XY chart'],
  ['block-beta', 'Block diagram'],
  ['packet-beta', 'Packet diagram'],
  ['architecture-beta', 'Architecture diagram'],
  ['kanban', 'Kanban board'],
  ['radar-beta', 'Radar chart'],
]);

// Only these take a `title` statement; elsewhere a line starting with "title" is a node.
const titled = new Set(['pie', 'gantt', 'journey', 'sequenceDiagram', 'quadrantChart', 'timeline', 'xychart-beta', 'radar-beta', 'packet-beta']);

const titleStatement = /^title(?:\s*:\s*|\s+)(.+)$/;
const accessibleTitle = /^accTitle\s*:\s*(.+)$/;

function unquoted(text: string): string {
  const trimmed = text.trim();
  return /^(["']).*\1$/.test(trimmed) ? trimmed.slice(1, -1).trim() : trimmed;
}

/** A diagram source taken apart: the title in its front matter, its keyword, and the statements after it. */
export interface DiagramParts {
  frontTitle: string;
  keyword: string;
  /** The rest of the keyword's line, then every later line, trimmed. */
  body: string[];
}

/** Splits a source past its front matter, blank lines and comments into keyword and body. */
export function diagramParts(source: string): DiagramParts {
  const lines = source.split(/\r?\n/).map((line) => line.trim());
  let index = 0;
  while (index < lines.length && lines[index] === '') index += 1;
  let frontTitle = '';
  if (lines[index] === '---') {
    for (index += 1; index < lines.length && lines[index] !== '---'; index += 1) {
      const found = /^title\s*:\s*(.+)$/.exec(lines[index]);
      if (found) frontTitle = unquoted(found[1]);
    }
    index += 1;
  }
  while (index < lines.length && (lines[index] === '' || lines[index].startsWith('%%'))) index += 1;
  const [keyword = '', ...rest] = (lines[index] ?? '').split(/\s+/);
  return { frontTitle, keyword: keyword.replace(/;$/, ''), body: [rest.join(' '), ...lines.slice(index + 1)] };
}

/**
 * The accessible name of a drawn diagram: the title its source gives it (an accessible
 * title, a title in its front matter, or its own title statement), else what kind of
 * diagram it is.
 */
export function diagramName(source: string): string {
  const { frontTitle, keyword, body } = diagramParts(source);
  for (const line of body) {
    const found = accessibleTitle.exec(line);
    if (found) return unquoted(found[1]);
  }
  if (frontTitle) return frontTitle;
  if (titled.has(keyword)) {
    for (const line of body) {
      const found = titleStatement.exec(line);
      if (found) return unquoted(found[1]);
    }
  }
  return kinds.get(keyword) ?? 'Diagram';
}
