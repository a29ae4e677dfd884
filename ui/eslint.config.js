// The page's linter: TypeScript's recommended rules, React's rules of hooks and the page's layers,
// every finding an error so the test command fails on it.
import js from "@eslint/js";
import { createNodeResolver, importX } from "eslint-plugin-import-x";
import reactHooks from "eslint-plugin-react-hooks";
import globals from "globals";
import tseslint from "typescript-eslint";

// The page's layers, from the top down (ui/README.md): an import points down or stays inside its
// own folder. The composition root and the frame (shell/) place the features; the features use
// what lies under them, and one another only through the other's index.ts; nothing under the
// features knows them or the shell. Tests are leaves and may mount the frame around what they
// test; the test harness (testing/) is theirs alone.
const kFeatures = [
  "dashboard",
  "companion",
  "community",
  "account",
  "admin",
  "settings",
  "updates",
];
const kLower = [
  "kit",
  "services",
  "champions",
  "theme",
  "sounds",
  "state",
  "storage",
  "bridge",
  "lib",
];
const folder = (name) => `./${name}`;
const kLayerZones = [
  {
    target: kFeatures.map(folder),
    from: "./shell",
    message: "A feature is placed by the shell; it never imports it.",
  },
  {
    target: kLower.map(folder),
    from: ["./shell", ...kFeatures.map(folder)],
    message: "What lies under the features never imports a feature or the shell.",
  },
  {
    target: "./shell/frame",
    from: "./shell/app",
    message: "The composition root places the frame; the frame never imports it.",
  },
  {
    target: [...kFeatures, ...kLower, "shell"].map(folder),
    from: "./testing",
    message: "The test harness is for tests only.",
  },
];
const kFeatureZones = kFeatures.flatMap((feature) =>
  kFeatures
    .filter((other) => other !== feature)
    .map((other) => ({
      target: folder(feature),
      from: folder(other),
      except: ["./index.ts"],
      message: "Another feature is reached only through its index.ts.",
    })),
);
const restrictedPaths = (zones) => ["error", { basePath: import.meta.dirname, zones }];

export default tseslint.config(
  { ignores: ["node_modules/", "dist/"] },
  js.configs.recommended,
  tseslint.configs.recommended,
  {
    files: ["**/*.{ts,tsx}"],
    languageOptions: { globals: globals.browser },
    plugins: { "react-hooks": reactHooks },
    linterOptions: { reportUnusedDisableDirectives: "error" },
    rules: {
      // As TypeScript's own check: a parameter that is there for its position starts with "_".
      "@typescript-eslint/no-unused-vars": ["error", { argsIgnorePattern: "^_" }],
      "react-hooks/rules-of-hooks": "error",
      "react-hooks/exhaustive-deps": "error",
    },
  },
  {
    files: ["**/*.{ts,tsx}"],
    plugins: { "import-x": importX },
    settings: {
      "import-x/extensions": [".ts", ".tsx", ".js"],
      "import-x/parsers": { "@typescript-eslint/parser": [".ts", ".tsx"] },
      "import-x/resolver-next": [createNodeResolver({ extensions: [".ts", ".tsx", ".js"] })],
    },
    rules: {
      // A circle of imports, however long, and type-only imports count: a type that two files
      // take from each other is as much a knot as a value.
      "import-x/no-cycle": ["error", { includeTypes: true }],
    },
  },
  {
    files: ["**/*.{ts,tsx}"],
    ignores: ["testing/**"],
    rules: { "import-x/no-restricted-paths": restrictedPaths(kFeatureZones) },
  },
  {
    files: ["**/*.{ts,tsx}"],
    ignores: ["**/*.test.{ts,tsx}", "testing/**"],
    rules: {
      "import-x/no-restricted-paths": restrictedPaths([...kFeatureZones, ...kLayerZones]),
    },
  },
  {
    files: ["*.config.{js,ts}", "scripts/**"],
    languageOptions: { globals: globals.node },
  },
);
