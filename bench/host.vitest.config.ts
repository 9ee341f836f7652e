import { defineConfig } from 'vitest/config';
import { fileURLToPath } from 'node:url';

// Host benchmarks drive the real program like the end-to-end tests and print figures.
export default defineConfig({
  test: {
    root: fileURLToPath(new URL('.', import.meta.url)),
    include: ['host-*.run.ts'],
    environment: 'node',
    fileParallelism: false,
    testTimeout: 300000,
    hookTimeout: 60000,
  },
});
