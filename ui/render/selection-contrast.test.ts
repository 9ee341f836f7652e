import axe from 'axe-core';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';

// Selected text in a rendered document must be seen at a glance in every theme: the
// selection stands out from the page by the contrast WCAG asks of user-interface parts
// (3:1), and the selected text stays as readable on it as text is anywhere (4.5:1).

interface AxeColour {
  parseString(text: string): AxeColour;
}
const { Color, getContrast } = (axe.commons as unknown as { color: { Color: new () => AxeColour; getContrast(a: AxeColour, b: AxeColour): number } }).color;

const read = (path: string) => readFileSync(join(__dirname, '..', path), 'utf8').replace(/\/\*[\s\S]*?\*\//g, '');

/** The custom properties of the first rule whose selector is `selector`. */
function declarations(css: string, selector: string): Map<string, string> {
  const start = css.indexOf(`${selector} {`);
  if (start < 0) throw new Error(`no rule for ${selector}`);
  const body = css.slice(css.indexOf('{', start) + 1, css.indexOf('}', start));
  return new Map(
    body
      .split(';')
      .map((part) => part.split(':').map((side) => side.trim()))
      .filter((pair) => pair.length === 2 && pair[0] !== '')
      .map(([name, value]) => [name, value]),
  );
}

const themes = read('styles/themes.css');
const light = declarations(themes, ':root');
const palettes: [string, Map<string, string>][] = [
  ['light', light],
  ['dark', new Map([...light, ...declarations(themes, ":root[data-theme='dark']")])],
  ['sepia', new Map([...light, ...declarations(themes, ":root[data-theme='sepia']")])],
];

const selection = declarations(read('render/markdown-body.css'), '.markdown-body::selection,\n.markdown-body ::selection');

function colour(value: string, palette: Map<string, string>): AxeColour {
  const resolved = value.replace(/var\((--[\w-]+)\)/g, (_, name: string) => palette.get(name) ?? name);
  return new Color().parseString(resolved);
}

const contrast = (a: string, b: string, palette: Map<string, string>) => getContrast(colour(a, palette), colour(b, palette));

describe.each(palettes)('selected text in the %s theme', (_, palette) => {
  const background = selection.get('background-color') ?? '';
  const ink = selection.get('color') ?? '';

  it.each(['--paper', '--code-bg'])('stands out from %s by 3:1 or more', (surface) => {
    expect(contrast(background, `var(${surface})`, palette)).toBeGreaterThanOrEqual(3);
  });

  it('reads at 4.5:1 or more', () => {
    expect(contrast(ink, background, palette)).toBeGreaterThanOrEqual(4.5);
  });
});
