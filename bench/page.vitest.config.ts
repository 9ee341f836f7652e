import { defineConfig } from 'vitest/config';
import { fileURLToPath } from 'node:url';

// Page benchmarks run the page's own code under jsdom, apart from the program, and print figures.
export default defineConfig({
  test: {
    root: fileURLToPath(new URL('.', import.meta.url)),
    include: ['page-*.run.ts'],
    environment: 'jsdom',
    fileParallelism: false,
    testTimeout: 600000,
  },
});
