// Diagrams whose source names pictures and style sheets on the internet: while "Load images
// from the internet automatically" is off, neither the window nor the command line may
// contact the server they name.
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { fixtureFolder, launchApp, PATIENCE_MS, runProgram } from './app';
import { waitFor } from './page';
import { startRecordingServer, type RecordingServer } from './recording-server';

const picture = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAACgAAAAUCAIAAABwJOjsAAAAJElEQVR4nGM4ISc3IIhh1OJRi0ctHrV41OJRi0ctHrV45FgMAFLhLK5mrmiuAAAAAElFTkSuQmCC', 'base64');

function diagrams(address: string): string[] {
  return [
    ['flowchart TD', `  A@{ img: "${address}/beacon.png", label: "Logo", pos: "t", h: 60, constraint: "on" }`, '  A --> B[Next]'].join('\n'),
    ['sequenceDiagram', '  participant Alice', `  properties Alice: {"class": "internal-service-actor", "icon": "${address}/icon.png"}`, '  Alice->>Alice: hello'].join(
      '\n',
    ),
    ['stateDiagram-v2', '  [*] --> Masked', `  classDef masked mask-image:url(${address}/mask.png)`, '  class Masked masked'].join('\n'),
    ['block-beta', '  Escaped Plain', `  classDef escaped mask-image:u\\72l(${address}/escaped.png)`, '  class Escaped escaped'].join('\n'),
  ];
}

describe('diagrams naming pictures on the internet', () => {
  let server: RecordingServer;
  let address: string;
  let folder: string;

  beforeAll(async () => {
    server = await startRecordingServer(picture);
    address = server.address;
    const text = ['# Far diagrams', '', ...diagrams(address).flatMap((source) => ['```mermaid', source, '```', '']), 'The end.'].join('\n');
    folder = fixtureFolder({ 'far.md': text });
  });

  afterAll(async () => {
    await server?.close();
  });

  const requestsMade = () => server.requestsMade();

  it('draws them in the window without a request', async () => {
    const app = await launchApp({ files: [join(folder, 'far.md')] });
    try {
      const shown = await app.session.run<string[]>(`
        const blocks = () => [...document.querySelectorAll('.markdown-body .mermaid-block')];
        ${waitFor(`blocks().length === 4 && blocks().every((b) => b.dataset.rendered === '1' || b.dataset.rendered === 'error')`, PATIENCE_MS)};
        return blocks().map((b) => b.querySelector('.mermaid-error')?.textContent ?? 'drawn');
      `);
      expect(await requestsMade()).toEqual([]);
      expect(shown).toEqual(["This diagram couldn't be drawn: it shows a picture, and diagrams load no pictures.", 'drawn', 'drawn', 'drawn']);
    } finally {
      await app.close();
    }
  }, 240000);

  it.each([
    ['--export-html', 'far.html'],
    ['--print-pdf', 'far.pdf'],
  ])(
    '%s draws them without a request',
    async (format, output) => {
      const { code, stderr } = await runProgram([format, output, 'far.md'], { cwd: folder, limitMs: 240000 });
      expect(stderr).toBe('');
      expect(code).toBe(0);
      expect(await requestsMade()).toEqual([]);
    },
    240000,
  );
});
