import type { MermaidConfig } from 'mermaid';

/** What the diagram frame's page offers the page that holds it. */
export interface DiagramFrame {
  /** Sets the library up from a configuration given as JSON text. */
  initialize(config: string): void;
  /** Loads what the source's kind of diagram needs and checks its syntax; rejects when it is not valid. */
  parse(source: string): Promise<void>;
  /** The library's SVG markup for a source, unsanitized; rejects when it cannot be drawn. */
  render(id: string, source: string): Promise<string>;
}

declare global {
  interface Window {
    nivraDiagramFrame?: DiagramFrame;
  }
}

const FRAME_PAGE = '/diagram-frame.html';

// Laid out, so the library can measure text, but out of sight, out of reach of the pointer
// and of assistive technology. Its width is fixed so diagrams that fill their container
// come out the same size in the reader and in every export.
const frameStyle = 'position: fixed; left: -10000px; top: 0; width: 900px; height: 600px; border: 0; pointer-events: none;';

let pending: Promise<DiagramFrame> | null = null;

function openFrame(): Promise<DiagramFrame> {
  return new Promise((resolve, reject) => {
    const element = document.createElement('iframe');
    element.className = 'diagram-frame';
    element.setAttribute('style', frameStyle);
    element.setAttribute('aria-hidden', 'true');
    element.setAttribute('tabindex', '-1');
    element.setAttribute('title', 'Diagram drawing');
    // Same origin, so the page can call into it; never able to navigate the window.
    element.setAttribute('sandbox', 'allow-scripts allow-same-origin');
    element.addEventListener(
      'load',
      () => {
        const frame = element.contentWindow?.nivraDiagramFrame;
        if (frame) {
          resolve(frame);
        } else {
          element.remove();
          reject(new Error('The diagram frame did not start.'));
        }
      },
      { once: true },
    );
    element.addEventListener(
      'error',
      () => {
        element.remove();
        reject(new Error('The diagram frame could not be loaded.'));
      },
      { once: true },
    );
    element.src = FRAME_PAGE;
    document.body.append(element);
  });
}

/**
 * The diagram library as drawn in the frame, opened on first use in the page's body and
 * kept for the run; a failed opening is forgotten so the next need tries again.
 */
export function loadFramedLibrary(): Promise<{
  initialize(config: MermaidConfig): void;
  parse(source: string): Promise<void>;
  render(id: string, source: string): Promise<{ svg: string }>;
}> {
  pending ??= openFrame().catch((error: unknown) => {
    pending = null;
    throw error;
  });
  return pending.then((frame) => ({
    initialize: (config) => frame.initialize(JSON.stringify(config)),
    parse: (source) => frame.parse(source),
    render: async (id, source) => ({ svg: await frame.render(id, source) }),
  }));
}
