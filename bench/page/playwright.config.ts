// The page benchmark runs through the end-to-end harness (serve mode, the simulator and the Data
// Dragon stand-in, each run isolated by e2e/run-tests.sh); only its folder and limits differ.
import { kChromium } from "../../e2e/fixtures/browser";
import { artifactsDir } from "../../e2e/fixtures/paths";

export default {
  testDir: ".",
  testMatch: "*.bench.ts",
  workers: 1,
  retries: 0,
  timeout: 600_000,
  outputDir: `${artifactsDir()}/bench-page`,
  reporter: [["list"]],
  use: {
    ...kChromium,
    // A click that cannot land fails the run instead of waiting out the whole timeout.
    actionTimeout: 15_000,
  },
};
