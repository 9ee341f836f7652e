import katexStyles from 'katex/dist/katex.min.css?raw';

/** One font face of the math style sheet: its family, style and weight as the sheet names them. */
export interface MathFace {
  family: string;
  style: string;
  weight: string;
}

export const faceKey = (face: MathFace): string => `${face.family} ${face.style} ${face.weight}`;

// Each face of the sheet as a data: URL, loaded only when an exported page needs it.
const fontFiles = import.meta.glob<string>('../../../node_modules/katex/dist/fonts/*.woff2', { query: '?inline', import: 'default' });

const fontFaceRule = /@font-face\s*\{([^}]*)\}/g;

function declaration(rule: string, name: string): string {
  return new RegExp(`(?:^|;)\\s*${name}\\s*:\\s*([^;]+)`).exec(rule)?.[1].trim() ?? '';
}

/**
 * The math style sheet `styles` with only the font faces in `needed`, each taking its WOFF2
 * file from `fontData` (by the file's name) instead of the fonts folder beside the sheet.
 */
export function embedMathFonts(styles: string, needed: ReadonlySet<string>, fontData: ReadonlyMap<string, string>): string {
  return styles.replace(fontFaceRule, (rule, body: string) => {
    const face = { family: declaration(body, 'font-family'), style: declaration(body, 'font-style'), weight: declaration(body, 'font-weight') };
    const file = /url\(\s*["']?(?:[^)"']*\/)?([^/)"']+\.woff2)["']?\s*\)/.exec(body)?.[1];
    const data = file && fontData.get(file);
    if (!needed.has(faceKey(face)) || !data) return '';
    const rest = body
      .split(';')
      .filter((part) => part.trim() && !/^\s*src\s*:/.test(part))
      .join(';');
    return `@font-face{${rest};src:url(${data}) format("woff2")}`;
  });
}

function weightOf(computed: string): string {
  return Number(computed) >= 600 || computed === 'bold' ? '700' : '400';
}

/**
 * The font faces the typeset math inside `root` draws its characters with, read from the
 * laid out page, so only those are written into the exported page.
 */
export function mathFacesIn(root: ParentNode): Set<string> {
  const faces = new Set<string>();
  for (const element of root.querySelectorAll('.katex-html, .katex-html *')) {
    if (![...element.childNodes].some((node) => node.nodeType === Node.TEXT_NODE && node.nodeValue?.trim())) continue;
    const style = getComputedStyle(element);
    const family = style.fontFamily
      .split(',')[0]
      .trim()
      .replace(/^["']|["']$/g, '');
    if (!family.startsWith('KaTeX_')) continue;
    faces.add(faceKey({ family, style: style.fontStyle === 'italic' ? 'italic' : 'normal', weight: weightOf(style.fontWeight) }));
  }
  return faces;
}

/** The math style sheet with the faces `needed` written in as data: URLs, WOFF2 only. */
export async function embeddedMathStyles(needed: ReadonlySet<string>): Promise<string> {
  const files = new Map<string, string>();
  await Promise.all(
    Object.entries(fontFiles).map(async ([path, load]) => {
      const name = path.slice(path.lastIndexOf('/') + 1);
      const face = /^KaTeX_([^-]+)-(.+)\.woff2$/.exec(name);
      if (!face) return;
      const [, family, variant] = face;
      const style = variant.includes('Italic') ? 'italic' : 'normal';
      const weight = variant.startsWith('Bold') ? '700' : '400';
      if (needed.has(faceKey({ family: `KaTeX_${family}`, style, weight }))) files.set(name, await load());
    }),
  );
  return embedMathFonts(katexStyles, needed, files);
}
