import { defineConfig } from "@playwright/test";

import { artifactsDir, chromiumPath } from "./fixtures/paths";

const artifacts = artifactsDir();

export default defineConfig({
  testDir: "specs",
  // Discovery scans every process on the machine: one test at a time, never beside another
  // process-scanning test.
  workers: 1,
  fullyParallel: false,
  forbidOnly: true,
  retries: 0,
  timeout: 30_000,
  expect: { timeout: 5_000 },
  outputDir: `${artifacts}/results`,
  reporter: [["list"], ["html", { outputFolder: `${artifacts}/report`, open: "never" }]],
  use: {
    browserName: "chromium",
    launchOptions: { executablePath: chromiumPath() },
    viewport: { width: 1280, height: 800 },
    screenshot: "only-on-failure",
    trace: "retain-on-failure",
  },
});
