import { diagramParts } from './diagram-name';

/**
 * The library lays a diagram out in one go on the page's only thread, and for some kinds its
 * time grows faster than the diagram: a mind map of 1,000 children held the page for 40 s.
 * So a diagram is drawn only while it has at most as many items as its kind is given here,
 * counted before drawing. A diagram at its kind's limit was measured to draw in 0.5 s or
 * less (most in 0.25 to 0.45 s) on a 15-core machine under a load of 5 to 9; what falls
 * through the count is caught by the time limit.
 */
const limits = new Map<string, number>([
  ['flowchart', 100],
  ['flowchart-elk', 100],
  ['graph', 100],
  ['mindmap', 40],
  ['block-beta', 100],
  ['block', 100],
  ['gitGraph', 300],
  ['sequenceDiagram', 400],
  ['classDiagram', 60],
  ['classDiagram-v2', 60],
  ['stateDiagram', 100],
  ['stateDiagram-v2', 100],
  ['erDiagram', 100],
  ['gantt', 600],
  ['timeline', 300],
  ['pie', 1000],
  ['journey', 600],
  ['kanban', 100],
  ['architecture-beta', 60],
  ['requirementDiagram', 200],
  ['C4Context', 120],
  ['C4Container', 120],
  ['C4Component', 120],
  ['C4Dynamic', 120],
  ['C4Deployment', 120],
  ['sankey-beta', 600],
  ['xychart-beta', 600],
  ['packet-beta', 1000],
  ['quadrantChart', 1000],
  ['radar-beta', 1000],
]);

/** Kinds not measured get the smallest limit of the graph layouts. */
const DEFAULT_LIMIT = 60;

/** How long one diagram may take before it is not drawn again in this run. */
export const DRAW_TIME_LIMIT_MS = 3000;

// Each link of a chain ("A --> B --> C") or each node joined by "&" is one more item.
const flowLink = /<?(?:-{2,}|={2,}|-\.+-)[>ox]?|~{3,}/g;
const flowKinds = new Set(['flowchart', 'flowchart-elk', 'graph']);
// Charts list their values inside brackets or braces, many to a line.
const listedKinds = new Set(['xychart-beta', 'radar-beta']);

function lineItems(keyword: string, line: string): number {
  if (flowKinds.has(keyword)) {
    const statement = /^(?:TB|TD|BT|RL|LR)?;?$/.test(line) ? 0 : 1;
    return Math.max(statement, line.match(flowLink)?.length ?? 0) + (line.match(/&/g)?.length ?? 0);
  }
  if (listedKinds.has(keyword)) return 1 + (line.match(/,/g)?.length ?? 0);
  return 1;
}

/** The number of items a diagram source describes, and how many its kind may have. */
export function diagramSize(source: string): { items: number; limit: number } {
  const { keyword, body } = diagramParts(source);
  let items = 0;
  for (const line of body) {
    if (line !== '' && !line.startsWith('%%')) items += lineItems(keyword, line);
  }
  return { items, limit: limits.get(keyword) ?? DEFAULT_LIMIT };
}

/** Why a diagram is not drawn, shown above its source; null when it is within its kind's limit. */
export function overBudgetNote(source: string): string | null {
  const { items, limit } = diagramSize(source);
  return items > limit ? `it has ${items} items; at most ${limit} are drawn for this kind of diagram.` : null;
}

export const TOO_SLOW_NOTE = 'it took too long to draw.';
