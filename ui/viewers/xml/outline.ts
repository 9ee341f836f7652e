import type { OutlineEntry } from '../../render/render-result';
import type { OutlineNote } from '../outline-note';
import type { XmlSummary } from './summary';
import { XmlKind } from './tree';
import { nodeAttributes, nodeLine, nodeName, type XmlAttribute, type XmlIndex } from './xml-index';

/** Entries the outline pane gets at most, and second-level entries per first-level one. */
const OUTLINE_LIMIT = 500;
const CHILDREN_PER_ENTRY = 50;
const LABEL_ATTRIBUTES = new Set(['id', 'name', 'key']);
/** Characters of an attribute value a label shows at most, the cut marked by "…". */
const LABEL_VALUE_LIMIT = 48;
const OUTLINE_ID = /^xml-(\d+)$/;

// A namespace declaration names no element; it says which vocabulary the element belongs to.
const isDeclaration = ({ name }: XmlAttribute) => name === 'xmlns' || name.startsWith('xmlns:');

/** The outline id that stands for a node. */
export function xmlOutlineId(id: number): string {
  return `xml-${id}`;
}

function labelAttribute(attributes: XmlAttribute[]): XmlAttribute | undefined {
  return (
    attributes.find((attribute) => LABEL_ATTRIBUTES.has(attribute.name)) ??
    attributes.find((attribute) => attribute.name === 'type') ??
    attributes.find((attribute) => !isDeclaration(attribute))
  );
}

function shortValue(value: string): string {
  const characters = [...value.replace(/\s+/g, ' ')];
  return characters.length <= LABEL_VALUE_LIMIT ? characters.join('') : `${characters.slice(0, LABEL_VALUE_LIMIT - 1).join('')}…`;
}

/**
 * The element name, followed by the attribute that most likely names the element, its value
 * as written but cut to a readable length: the first id, name or key attribute, else a type
 * attribute, else the first attribute that is not a namespace declaration. As in
 * item (id="a7") or mime-type (type="application/pdf").
 */
export function outlineLabel(index: XmlIndex, id: number): string {
  const name = nodeName(index, id);
  const labelled = labelAttribute(nodeAttributes(index, id));
  return labelled ? `${name} (${labelled.name}="${shortValue(labelled.value)}")` : name;
}

function childElements(index: XmlIndex, id: number, limit: number): number[] {
  const { tree } = index;
  const found: number[] = [];
  for (let child = tree.firstChild[id]; child >= 0 && found.length < limit; child = tree.nextSibling[child]) {
    if (tree.type[child] === XmlKind.Element) found.push(child);
  }
  return found;
}

/**
 * The root element's child elements as level-1 entries, each followed, while the budget of 500
 * entries lasts, by up to 50 of its own child elements at level 2.
 */
export function xmlOutline(index: XmlIndex): OutlineEntry[] {
  const entry = (id: number, level: number): OutlineEntry => ({
    id: xmlOutlineId(id),
    text: outlineLabel(index, id),
    level,
    line: nodeLine(index, id),
    pseudo: false,
  });
  const top = childElements(index, index.tree.root, OUTLINE_LIMIT);
  let budget = OUTLINE_LIMIT - top.length;
  const entries: OutlineEntry[] = [];
  for (const id of top) {
    entries.push(entry(id, 1));
    if (budget <= 0) continue;
    for (const child of childElements(index, id, Math.min(CHILDREN_PER_ENTRY, budget))) {
      entries.push(entry(child, 2));
      budget--;
    }
  }
  return entries;
}

/** The node an outline id stands for, or null when it names none. */
export function outlineNode(index: XmlIndex, outlineId: string): number | null {
  const match = OUTLINE_ID.exec(outlineId);
  if (!match) return null;
  const id = Number(match[1]);
  return id > 0 && id < index.tree.count ? id : null;
}

/** What an empty XML outline says, from the document's summary (null before the first parse). */
export function xmlOutlineNote(summary: Pick<XmlSummary, 'wellFormed'> | null): OutlineNote {
  return summary && !summary.wellFormed
    ? ['No contents while the XML is not well-formed.', 'Once it is, the contents list the elements inside its root element.']
    : ['No child elements to list.', 'The contents list the elements inside the root element.'];
}
