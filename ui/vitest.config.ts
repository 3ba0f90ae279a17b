import { defineConfig } from 'vitest/config';
import { fileURLToPath } from 'node:url';

const racine = fileURLToPath(new URL('..', import.meta.url));

export default defineConfig({
  root: racine,
  test: {
    include: ['tests/ui/**/*.test.ts'],
    environment: 'happy-dom',
    restoreMocks: true,
  },
});
