import { defineConfig } from 'vitest/config';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

// The tests live in tests/ui at the repository root; packages come from ui/node_modules.
const ici = dirname(fileURLToPath(import.meta.url));
const racine = resolve(ici, '..');

export default defineConfig({
  root: racine,
  resolve: {
    alias: {
      vitest: resolve(ici, 'node_modules/vitest'),
      'happy-dom': resolve(ici, 'node_modules/happy-dom'),
    },
  },
  server: { fs: { allow: [racine] } },
  test: {
    include: ['tests/ui/**/*.test.ts'],
    environment: 'happy-dom',
    restoreMocks: true,
    // CI runs these beside the end-to-end tests on two cores: waits are
    // generous so that a slow machine is not mistaken for a fault.
    testTimeout: 30000,
  },
});
