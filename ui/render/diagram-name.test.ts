import { expect, it } from 'vitest';
import { diagramName } from './diagram-name';

it.each([
  ['a flowchart', 'flowchart LR\n  A --> B', 'Flowchart diagram'],
  ['a graph on one line', 'graph TD; A-->B', 'Flowchart diagram'],
  ['a sequence', 'sequenceDiagram\n  Alice->>Bob: Hi', 'Sequence diagram'],
  ['a state diagram, second version', 'stateDiagram-v2\n  [*] --> Still', 'State diagram'],
  ['an unknown kind', 'doodle\n  x', 'Diagram'],
  ['a kind named like an object property', 'constructor', 'Diagram'],
  ['nothing', '', 'Diagram'],
  ['its accessible title', 'flowchart LR\n  accTitle: Writing and reading\n  A --> B', 'Writing and reading'],
  ['a front-matter title', '---\ntitle: "The flow"\n---\nflowchart LR\n  A --> B', 'The flow'],
  ['an accessible title over the front matter’s', '---\ntitle: Shown\n---\nflowchart LR\n  accTitle : Read aloud\n  A --> B', 'Read aloud'],
  ['a title on the pie’s first line', 'pie title Pets adopted\n  "Dogs" : 386', 'Pets adopted'],
  ['a title statement after directives', '%%{init: {"gantt": {}}}%%\n%% plan\ngantt\n  title Release plan\n  section A', 'Release plan'],
  ['a sequence title with a colon', 'sequenceDiagram\n  title: Handshake\n  A->>B: syn', 'Handshake'],
  ['a flowchart node called title, which is no title', 'flowchart LR\n  title --> B', 'Flowchart diagram'],
])('names %s', (_name, source, name) => {
  expect(diagramName(source)).toBe(name);
});
