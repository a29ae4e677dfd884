import react from "@vitejs/plugin-react";
import { runnerImport, type Plugin } from "vite";
import { defineConfig } from "vitest/config";

// Markup needs no styles: the page's style sheet is built as usual.
const kNoStyles = "\0no-styles";
const withoutStyleSheets: Plugin = {
  name: "brisvane-static-shell-no-styles",
  enforce: "pre",
  resolveId: (id) => (id.endsWith(".css") ? kNoStyles : null),
  load: (id) => (id === kNoStyles ? "export {};" : null),
};

// Puts the static copy of the window's frame into the document's root and, in the head, the
// script that restores the last run's theme before the frame is painted. Both are rendered from
// the page's own modules at build time, so they cannot drift from what the page draws. The web
// view draws nothing before the document has been read and a deferred script has run, nor before
// its style sheets are in, and reading and evaluating the bundle would hold the first rendering
// update back: so the rules the frame can use are written into the document, picked from the
// built style sheet, and the bundle and the whole sheet are asked for once the frame has been
// painted.
function staticShell(): Plugin[] {
  const load = <T>(path: string) =>
    runnerImport<T>(decodeURIComponent(new URL(path, import.meta.url).pathname), {
      configFile: false,
      plugins: [withoutStyleSheets],
    });
  const markup: Plugin = {
    name: "brisvane-static-shell",
    transformIndexHtml: {
      order: "pre",
      async handler(html) {
        const [{ module: frame }, { module: theme }] = await Promise.all([
          load<typeof import("./shell/frame/StaticFrame")>("./shell/frame/StaticFrame.tsx"),
          load<typeof import("./theme/root-style")>("./theme/root-style.ts"),
        ]);
        const root = '<div id="root"></div>';
        const head = "<!-- the last run's theme -->";
        if (!html.includes(root) || !html.includes(head)) {
          throw new Error("index.html lacks the places for the static frame and theme script");
        }
        return html
          .replace(root, `<div id="root">${frame.staticFrameMarkup()}</div>`)
          .replace(head, `<script>${theme.rootStyleScript()}</script>`);
      },
    },
  };
  const finishedDocument: Plugin = {
    name: "brisvane-static-shell-document",
    enforce: "post",
    generateBundle: {
      order: "post",
      async handler(_options, bundle) {
        const html = bundle["index.html"];
        const css = bundle["assets/index.css"];
        if (html?.type !== "asset" || css?.type !== "asset") {
          throw new Error("the build lacks index.html or its style sheet");
        }
        const page = String(html.source);
        const link = /<link rel="stylesheet"[^>]*href="(\.\/assets\/index\.css)"[^>]*>/;
        const sheet = link.exec(page);
        if (!sheet) throw new Error("index.html lacks the style sheet's link");
        const script = /<script type="module"[^>]*src="(\.\/assets\/index\.js)"[^>]*><\/script>/;
        const found = script.exec(page);
        if (!found || !page.includes("</body>")) {
          throw new Error("index.html lacks the page's module script or its body's end");
        }
        const [{ module: rules }, { module: theme }] = await Promise.all([
          load<typeof import("./theme/frame-rules")>("./theme/frame-rules.ts"),
          load<typeof import("./theme/themes")>("./theme/themes.ts"),
        ]);
        const frameRules = rules.rulesForDocument(
          String(css.source),
          page,
          theme.themes.map((t) => t.key),
        );
        const loader = bundleLoader(found[1] as string, sheet[1] as string);
        html.source = page
          .replace(link, () => `<style>${frameRules}</style>`)
          .replace(script, "")
          .replace("</body>", () => `<script>${loader}</script></body>`);
      },
    },
  };
  return [markup, finishedDocument];
}

// The bundle is asked for only once the static frame has been painted: read and evaluated before
// that, it would hold the web view's first rendering update back by as long. The whole style
// sheet is asked for with it, and the page's first render waits until it has applied (main.tsx).
function bundleLoader(src: string, sheetHref: string): string {
  return `(window.__brisvaneFramePainted || Promise.resolve()).then(function () {
  var sheet = document.createElement("link");
  sheet.rel = "stylesheet";
  sheet.href = ${JSON.stringify(sheetHref)};
  window.__brisvaneStyleSheet = new Promise(function (applied) {
    sheet.onload = sheet.onerror = function () {
      applied();
    };
  });
  document.head.appendChild(sheet);
  var script = document.createElement("script");
  script.type = "module";
  script.crossOrigin = "";
  script.src = ${JSON.stringify(src)};
  document.head.appendChild(script);
});`;
}

// File names stay fixed (no content hashes) so the native build embeds a stable list of files.
// The output folder comes from the caller (`--outDir`), so several build folders never share one.
export default defineConfig({
  plugins: [react(), ...staticShell()],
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
