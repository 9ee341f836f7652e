// The page of the frame diagrams are drawn in. The library lays a diagram out in the live
// document it runs in, pictures and style sheets named by the source included, so it runs
// here, under a policy that loads nothing, and only sanitized markup leaves the frame.
import mermaid from 'mermaid';
import { DIAGRAM_FONT, DIAGRAM_FONT_SIZE } from './diagram-options';
import type { DiagramFrame } from './diagram-frame';

// What the library measures with is this page's alone: no style sheet of the application
// or of the window reaches it, so the reader and the export lay a diagram out alike.
document.body.style.margin = '0';
document.body.style.fontFamily = DIAGRAM_FONT;
document.body.style.fontSize = `${DIAGRAM_FONT_SIZE}px`;
document.body.style.lineHeight = 'normal';

const PICTURE_NOT_LOADED = 'it shows a picture, and diagrams load no pictures.';

/** Removes the library's temporary render containers from this page. */
function removeTemporaries(id: string): void {
  document.getElementById(id)?.remove();
  document.getElementById(`d${id}`)?.remove();
}

const frame: DiagramFrame = {
  initialize(config) {
    // Given as text, so the library keeps no object of the window's realm.
    mermaid.initialize(JSON.parse(config));
  },
  async parse(source) {
    await mermaid.parse(source);
    // A font still loading would be measured as its fallback.
    await document.fonts.load(`${DIAGRAM_FONT_SIZE}px ${DIAGRAM_FONT}`);
    await document.fonts.ready;
  },
  async render(id, source) {
    try {
      const { svg } = await mermaid.render(id, source);
      return svg;
    } catch (error) {
      // The library gives up on a shape whose picture did not load, and none loads here.
      if (error instanceof DOMException && error.name === 'EncodingError') throw new Error(PICTURE_NOT_LOADED);
      throw error;
    } finally {
      removeTemporaries(id);
    }
  },
};

window.nivraDiagramFrame = frame;
