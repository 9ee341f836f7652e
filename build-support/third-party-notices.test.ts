import { mkdirSync, mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { expect, test } from 'vitest';
import { hostPkgConfigModules, packageFolder } from './third-party-notices';

const root = mkdtempSync(join(tmpdir(), 'notices-'));
mkdirSync(join(root, 'node_modules', 'vite'), { recursive: true });
writeFileSync(join(root, 'node_modules', 'vite', 'package.json'), '{"name":"vite","version":"1.0.0"}');

test.each([
  ['/p/node_modules/katex/dist/katex.mjs', '/p/node_modules/katex'],
  ['/p/node_modules/@codemirror/view/dist/index.js', '/p/node_modules/@codemirror/view'],
  ['/p/node_modules/mermaid/node_modules/uuid/dist/index.js', '/p/node_modules/mermaid/node_modules/uuid'],
  ['/p/node_modules/svelte/src/index.js?commonjs-proxy', '/p/node_modules/svelte'],
  ['/p/ui/App.svelte?svelte&type=style&lang.css', null],
  ['\0vite/preload-helper.js', join(root, 'node_modules', 'vite')],
  ['\0some-virtual-module', null],
])('%s comes from %s', (id, folder) => {
  expect(packageFolder(id, root)).toBe(folder);
});

test('the host build’s pkg-config modules are read from its CMake text', () => {
  const cmake = `pkg_check_modules(BROTLI REQUIRED IMPORTED_TARGET libbrotlienc libbrotlidec)\npkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET gtk+-3.0 webkit2gtk-4.1)`;
  expect(hostPkgConfigModules(cmake)).toEqual(['libbrotlienc', 'libbrotlidec', 'gtk+-3.0', 'webkit2gtk-4.1']);
});
