import react from "@vitejs/plugin-react";
import { defineConfig } from "vitest/config";

// File names stay fixed (no content hashes) so the native build embeds a stable list of files.
// The output folder comes from the caller (`--outDir`), so several build folders never share one.
export default defineConfig({
  plugins: [react()],
  base: "./",
  server: { port: 1420, strictPort: true },
  build: {
    target: "es2022",
    emptyOutDir: true,
    assetsInlineLimit: 0,
    cssCodeSplit: false,
    modulePreload: { polyfill: false },
    rollupOptions: {
      output: {
        // A script with any character beyond Latin-1 is held by the web view as two bytes a
        // character, the whole bundle at twice its size for as long as the page lives (about
        // 0.7 MB); escaped, it stays one byte a character and reads the same.
        charset: "ascii",
        entryFileNames: "assets/index.js",
        chunkFileNames: "assets/[name].js",
        assetFileNames: (info) =>
          info.names.some((n) => n.endsWith(".css"))
            ? "assets/index.css"
            : "assets/[name][extname]",
      },
    },
  },
  test: {
    include: ["**/*.test.ts", "**/*.test.tsx"],
    exclude: ["node_modules/**", "dist/**"],
    // Rendering the whole picker in jsdom takes well under a second alone, but several seconds
    // when CI's two cores also build and run the native suites beside it.
    testTimeout: 30000,
  },
});
