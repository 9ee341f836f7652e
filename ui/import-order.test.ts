import { readdirSync, readFileSync } from 'node:fs';
import { dirname, join, posix, relative } from 'node:path';
import { describe, expect, test } from 'vitest';

// Imports run down this list: a folder may import its own level's and lower levels' code
// only. Folders of one level stay apart too, except for the edges allowed below; where a
// lower folder needs something from a higher one, it declares a port the higher one fills.
const levels: Record<string, number> = {
  tasks: 0,
  testing: 0,
  platform: 1,
  text: 1,
  styles: 1,
  public: 1,
  model: 2,
  settings: 2,
  commands: 3,
  render: 3,
  editor: 3,
  lifecycle: 3,
  viewers: 3,
  reader: 4,
  kinds: 5,
  shell: 6,
};
const ROOT_LEVEL = 7;

/** Same-level edges that are part of the design: importer path prefix, imported path prefix. */
const allowedEdges: readonly [from: string, to: string][] = [
  // The document model carries the line ending the host reads and writes.
  ['ui/platform/types', 'ui/text/line-endings'],
  // Structured views show their source in the source editor.
  ['ui/viewers/', 'ui/editor/'],
  // Structured views fill the same outline as the reader.
  ['ui/viewers/', 'ui/render/render-result'],
  // The welcome document is checked by rendering it for real.
  ['ui/lifecycle/sample/welcome.test', 'ui/render/engine'],
];

interface SourceFile {
  path: string;
  text: string;
}

const importPattern = /\b(?:from|import)\s*\(?\s*['"](\.{1,2}\/[^'"]+)['"]/g;

function folderOf(path: string): string | null {
  const parts = path.split('/');
  return parts.length > 2 ? parts[1] : null;
}

function levelOf(path: string): number | undefined {
  const folder = folderOf(path);
  return folder === null ? ROOT_LEVEL : levels[folder];
}

/** Every import of the files that runs up the list or across it without being allowed. */
function wrongEdges(files: readonly SourceFile[]): string[] {
  const wrong: string[] = [];
  for (const file of files) {
    for (const [, specifier] of file.text.matchAll(importPattern)) {
      const target = posix.normalize(posix.join(posix.dirname(file.path), specifier.split('?')[0]));
      const from = levelOf(file.path);
      const to = levelOf(target);
      if (from === undefined || to === undefined) {
        wrong.push(`${file.path} -> ${target} (folder without a level)`);
        continue;
      }
      const across = from === to && folderOf(file.path) !== folderOf(target);
      const allowed = allowedEdges.some(([prefix, targetPrefix]) => file.path.startsWith(prefix) && target.startsWith(targetPrefix));
      if (to > from || (across && !allowed)) wrong.push(`${file.path} -> ${target}`);
    }
  }
  return wrong;
}

// A module's name as an import specifier gives it: the file without its script extension.
function moduleOf(path: string): string {
  return path.replace(/\.ts$/, '');
}

/** The import circles among the files, each as the modules around it, starting from its first module in file order. */
function importCircles(files: readonly SourceFile[]): string[][] {
  const edges = new Map<string, string[]>();
  for (const file of files) {
    const targets = [...file.text.matchAll(importPattern)].map(([, specifier]) =>
      moduleOf(posix.normalize(posix.join(posix.dirname(file.path), specifier.split('?')[0]))),
    );
    edges.set(moduleOf(file.path), targets);
  }
  const circles: string[][] = [];
  const done = new Set<string>();
  const path: string[] = [];
  const visit = (module: string): void => {
    const onPath = path.indexOf(module);
    if (onPath >= 0) {
      circles.push(path.slice(onPath));
      return;
    }
    if (done.has(module)) return;
    path.push(module);
    for (const target of edges.get(module) ?? []) visit(target);
    path.pop();
    done.add(module);
  };
  for (const module of edges.keys()) visit(module);
  return circles;
}

function uiSources(): SourceFile[] {
  const root = dirname(new URL(import.meta.url).pathname);
  const base = dirname(root);
  return (
    (readdirSync(root, { recursive: true }) as string[])
      // This file's example imports are data, not imports.
      .filter((name) => /\.(ts|svelte)$/.test(name) && name !== 'import-order.test.ts')
      .map((name) => join(root, name))
      .map((path) => ({ path: relative(base, path).split('\\').join('/'), text: readFileSync(path, 'utf8') }))
  );
}

describe('the import rule', () => {
  test.each([
    ['a downward import', 'ui/shell/Shell.svelte', "import { x } from '../render/engine';", []],
    ['an import within a folder', 'ui/render/engine.ts', "import { x } from './rules/slug';", []],
    ['the root using the shell', 'ui/main.ts', "import Shell from './shell/Shell.svelte';", []],
    ['an upward import', 'ui/render/engine.ts', "import { uiState } from '../shell/ui-state.svelte';", ['ui/render/engine.ts -> ui/shell/ui-state.svelte']],
    ['an upward type import in a component', 'ui/model/x.svelte', "  import type { Y } from '../lifecycle/y';", ['ui/model/x.svelte -> ui/lifecycle/y']],
    ['an upward dynamic import', 'ui/platform/a.ts', "const m = await import('../model/b');", ['ui/platform/a.ts -> ui/model/b']],
    ['a re-export from the root', 'ui/shell/a.ts', "export { b } from '../App.svelte';", ['ui/shell/a.ts -> ui/App.svelte']],
    ['an import across one level', 'ui/render/a.ts', "import { b } from '../lifecycle/b';", ['ui/render/a.ts -> ui/lifecycle/b']],
    ['the reader using the render pipeline', 'ui/reader/a.ts', "import { b } from '../render/b';", []],
    ['the render pipeline using the reader', 'ui/render/a.ts', "import { b } from '../reader/b';", ['ui/render/a.ts -> ui/reader/b']],
    ['an allowed edge across one level', 'ui/viewers/json/a.ts', "import { b } from '../../editor/load-editor';", []],
    ['a folder without a level', 'ui/render/a.ts', "import { b } from '../elsewhere/b';", ['ui/render/a.ts -> ui/elsewhere/b (folder without a level)']],
    ['a kind using its viewer', 'ui/kinds/structured.ts', "const parts = () => import('../viewers/json/parts');", []],
    ['a kind using the shell', 'ui/kinds/markdown.ts', "import { x } from '../shell/x';", ['ui/kinds/markdown.ts -> ui/shell/x']],
    ['a package import', 'ui/model/a.ts', "import { mount } from 'svelte';", []],
    ['the text decoder slicing its work', 'ui/text/decode.ts', "import { nextTask } from '../tasks/slices';", []],
    ['the slicing helper using the platform', 'ui/tasks/slices.ts', "import { x } from '../platform/x';", ['ui/tasks/slices.ts -> ui/platform/x']],
  ])('%s', (_name, path, text, expected) => {
    expect(wrongEdges([{ path, text }])).toEqual(expected);
  });

  // Tests are held to the rule as well: a test that needs a higher folder shows that its
  // module cannot be used without it.
  test('holds for every source and test file of the UI', () => {
    const files = uiSources();
    expect(files.length).toBeGreaterThan(100);
    expect(wrongEdges(files)).toEqual([]);
  });
});

describe('import circles', () => {
  test.each([
    [
      'a chain',
      [
        ['ui/a.ts', "import { b } from './b';"],
        ['ui/b.ts', ''],
      ],
      [],
    ],
    [
      'two modules',
      [
        ['ui/a.ts', "import { b } from './b';"],
        ['ui/b.ts', "import type { a } from './a';"],
      ],
      [['ui/a', 'ui/b']],
    ],
    [
      'through a component and a dynamic import',
      [
        ['ui/a.svelte', "import { b } from './b.svelte';"],
        ['ui/b.svelte.ts', "const c = await import('./c');"],
        ['ui/c.ts', "import A from './a.svelte';"],
      ],
      [['ui/a.svelte', 'ui/b.svelte', 'ui/c']],
    ],
  ])('%s', (_name, sources, expected) => {
    expect(importCircles(sources.map(([path, text]) => ({ path, text })))).toEqual(expected);
  });

  // A circle makes the modules one unit: neither can be loaded, tested or moved without the other.
  test('none among the UI modules', () => {
    expect(importCircles(uiSources())).toEqual([]);
  });
});
