import { defineConfig } from 'vitest/config';
import { fileURLToPath } from 'node:url';

// The end-to-end tests start the real program; one at a time, since they share the
// session bus on which the program keeps a single instance.
export default defineConfig({
  test: {
    root: fileURLToPath(new URL('.', import.meta.url)),
    include: ['**/*.e2e.ts'],
    environment: 'node',
    fileParallelism: false,
    // Generous limits for shared, busy machines; each test waits on its own conditions.
    testTimeout: 240000,
    hookTimeout: 240000,
  },
});
