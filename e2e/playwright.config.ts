import { defineConfig } from "@playwright/test";

import { kChromium } from "./fixtures/browser";
import { artifactsDir } from "./fixtures/paths";

const artifacts = artifactsDir();

export default defineConfig({
  testDir: "specs",
  // Discovery scans every process on the machine: a second worker's simulator would be a second
  // League client for both programs. One test at a time, never beside another process-scanning test.
  workers: 1,
  fullyParallel: false,
  forbidOnly: true,
  retries: 0,
  timeout: 30_000,
  // Ends the run with a report before CTest's own limit (1200 s) would kill it. The suite runs
  // one test at a time; on a loaded two-core machine it has taken over nine minutes.
  globalTimeout: 1_140_000,
  expect: { timeout: 5_000 },
  outputDir: `${artifacts}/results`,
  reporter: [["list"], ["html", { outputFolder: `${artifacts}/report`, open: "never" }]],
  use: {
    ...kChromium,
    screenshot: "only-on-failure",
    trace: "retain-on-failure",
  },
});
