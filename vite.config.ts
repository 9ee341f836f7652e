import { defineConfig } from 'vite';
import { svelte } from '@sveltejs/vite-plugin-svelte';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { MODULE_LIST_FILE, thirdPartyNotices } from './build-support/third-party-notices.ts';
import { EARLY_WORKER_FILE } from './ui/render/early-worker.ts';

const uiRoot = fileURLToPath(new URL('./ui', import.meta.url));
const outDir = fileURLToPath(new URL('./build/ui', import.meta.url));
const projectRoot = fileURLToPath(new URL('.', import.meta.url));
const notices = thirdPartyNotices({
  projectRoot,
  cmakeFiles: [fileURLToPath(new URL('./CMakeLists.txt', import.meta.url))],
  moduleListPath: fileURLToPath(new URL(`./build/${MODULE_LIST_FILE}`, import.meta.url)),
});

const { version } = JSON.parse(readFileSync(new URL('./package.json', import.meta.url), 'utf8')) as { version: string };

export default defineConfig({
  root: uiRoot,
  define: { __NIVRA_VERSION__: JSON.stringify(version) },
  base: '/',
  plugins: [svelte(), notices.page],
  // Module workers load their optional code (math) as chunks of their own, on first need,
  // instead of compiling it with the rest before the first request. The render worker keeps
  // one name, since the page's first script starts it before any module has loaded.
  worker: {
    format: 'es',
    plugins: () => [notices.worker()],
    rollupOptions: {
      output: { entryFileNames: (chunk) => (chunk.name === 'render-worker' ? EARLY_WORKER_FILE : 'assets/[name]-[hash].js') },
    },
  },
  build: {
    outDir,
    emptyOutDir: true,
    target: 'es2022',
    // The host serves every file from its own table; nothing is inlined as a data: URL.
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
    // The second page renders exports for the command line, in a view that is never shown.
    // The third is the frame diagrams are drawn in, where nothing can load.
    rollupOptions: { input: { index: `${uiRoot}/index.html`, export: `${uiRoot}/export.html`, diagrams: `${uiRoot}/diagram-frame.html` } },
    chunkSizeWarningLimit: 4096,
  },
  resolve: process.env.VITEST ? { conditions: ['browser'] } : undefined,
  test: {
    root: fileURLToPath(new URL('.', import.meta.url)),
    include: ['ui/**/*.test.ts', 'build-support/**/*.test.ts'],
    environment: 'jsdom',
    // Style sheets read as text (the export writes them into its pages) must keep their text.
    css: { include: [/\.css\?raw$/] },
    // Shared, busy machines: a test fails on what it checks, not on how long loading took.
    testTimeout: 30000,
  },
});
