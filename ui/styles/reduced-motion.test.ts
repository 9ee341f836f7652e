import { readdirSync, readFileSync } from 'node:fs';
import { join, relative } from 'node:path';
import { describe, expect, test } from 'vitest';

// Users who ask the system for reduced motion get none: one page-wide rule cuts every CSS
// animation and transition short, so no style may outrank it, and motion started from
// script asks the system first.

const UI = join(__dirname, '..');

interface Source {
  path: string;
  text: string;
}

function sources(folder: string, pattern: RegExp): Source[] {
  return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) return entry.name === 'public' ? [] : sources(path, pattern);
    if (!pattern.test(entry.name) || /\.test\.ts$/.test(entry.name)) return [];
    return [{ path: relative(UI, path), text: readFileSync(path, 'utf8') }];
  });
}

/** The style sheets: the .css files and the style blocks of the components. */
function styleSheets(): Source[] {
  return sources(UI, /\.(css|svelte)$/).map(({ path, text }) =>
    path.endsWith('.svelte') ? { path, text: [...text.matchAll(/<style[^>]*>([\s\S]*?)<\/style>/g)].map((m) => m[1]).join('\n') } : { path, text },
  );
}

const scripts = () => sources(UI, /\.(ts|svelte)$/);

/** The declarations of a style sheet, with the media conditions they sit in. */
function declarations(css: string): { property: string; value: string; media: string[] }[] {
  const found: { property: string; value: string; media: string[] }[] = [];
  const stack: string[] = [];
  const text = css.replace(/\/\*[\s\S]*?\*\//g, '');
  let start = 0;
  for (let at = 0; at < text.length; at++) {
    const char = text[at];
    if (char === '{') {
      stack.push(text.slice(start, at).trim());
      start = at + 1;
    } else if (char === ';' || char === '}') {
      const piece = text.slice(start, at).trim();
      const colon = piece.indexOf(':');
      if (colon > 0 && stack.length > 0 && !stack[stack.length - 1].startsWith('@')) {
        found.push({
          property: piece.slice(0, colon).trim(),
          value: piece.slice(colon + 1).trim(),
          media: stack.filter((prelude) => prelude.startsWith('@media')),
        });
      }
      if (char === '}') stack.pop();
      start = at + 1;
    }
  }
  return found;
}

const moving = (property: string) => /^(animation|transition)(-|$)/.test(property);

describe('reduced motion', () => {
  test('the page-wide rule cuts every animation and transition short and turns smooth scrolling off', () => {
    const themes = readFileSync(join(UI, 'styles/themes.css'), 'utf8');
    const underReduce = declarations(themes).filter((d) => d.media.some((m) => m.includes('prefers-reduced-motion: reduce')));
    const rules = Object.fromEntries(underReduce.map((d) => [d.property, d.value]));
    expect(rules).toMatchObject({
      'animation-duration': '0.01ms !important',
      'animation-iteration-count': '1 !important',
      'transition-duration': '0.01ms !important',
      'scroll-behavior': 'auto !important',
    });
    expect(themes).toMatch(/\*,\s*\*::before,\s*\*::after\s*\{\s*animation-duration/);
    expect(readFileSync(join(UI, 'main.ts'), 'utf8')).toContain("import './styles/themes.css';");
  });

  test('no style sheet outranks that rule with an important animation or transition', () => {
    const outranking = styleSheets().flatMap(({ path, text }) =>
      declarations(text)
        .filter((d) => moving(d.property) && d.value.includes('!important'))
        .filter((d) => !d.media.some((m) => m.includes('prefers-reduced-motion')))
        .map((d) => `${path}: ${d.property}: ${d.value}`),
    );
    expect(outranking).toEqual([]);
  });

  test('the style sheets do animate, so the scan reads them', () => {
    const animated = styleSheets().filter(({ text }) => declarations(text).some((d) => moving(d.property)));
    expect(animated.length).toBeGreaterThan(2);
  });

  test('script never animates on its own and scrolls smoothly only through the reduced-motion check', () => {
    const offenders = scripts().flatMap(({ path, text }) => {
      const found: string[] = [];
      if (/\.animate\(/.test(text)) found.push(`${path}: Web Animations call`);
      const markup = path.endsWith('.svelte') ? text.replace(/<(script|style)[^>]*>[\s\S]*?<\/\1>/g, '') : '';
      if (/\s(transition|in|out|animate):[A-Za-z]/.test(markup)) found.push(`${path}: Svelte transition`);
      if (/['"]smooth['"]/.test(text) && path !== 'platform/motion.ts' && !/reduced-?motion/i.test(text)) found.push(`${path}: smooth scroll`);
      return found;
    });
    expect(offenders).toEqual([]);
  });
});
