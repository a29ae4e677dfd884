// The page's figures in Chromium against a release build in serve mode: first paint, the picker,
// the search, card re-renders, a burst of status events, the built files and the poll's calls.
// It asserts nothing; it prints p50 and p95 over 20 runs of each.
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { gzipSync } from "node:zlib";

import type { Page } from "../../e2e/node_modules/@playwright/test";
import { test } from "../../e2e/fixtures/harness";
import { artifactsDir } from "../../e2e/fixtures/paths";
import { installProbes, type BurstReport } from "./probes";

const kRuns = 20;
const kShown = '[data-testid="champion-picker"] [role="list"] > [role="listitem"]:not([hidden])';

interface Figure {
  what: string;
  unit: string;
  values: number[];
}
const figures: Figure[] = [];
const notes: string[] = [];

function quantile(sorted: number[], q: number): number {
  if (sorted.length === 0) return NaN;
  const at = Math.min(sorted.length - 1, Math.max(0, Math.ceil(q * sorted.length) - 1));
  return sorted[at] as number;
}

function record(what: string, unit: string, values: number[]) {
  figures.push({ what, unit, values });
  console.log(`measured: ${what}`);
}

function report(): string {
  const lines = figures.map(({ what, unit, values }) => {
    const sorted = [...values].sort((a, b) => a - b);
    const fmt = (v: number) => (unit === "ms" ? v.toFixed(1) : String(Math.round(v)));
    return (
      `${what.padEnd(58)} p50 ${fmt(quantile(sorted, 0.5)).padStart(8)} ${unit}` +
      `   p95 ${fmt(quantile(sorted, 0.95)).padStart(8)} ${unit}` +
      `   max ${fmt(sorted.at(-1) ?? NaN).padStart(8)} ${unit}   (n=${values.length})`
    );
  });
  return [...lines, ...notes].join("\n");
}

// The armed measurement: event → paint, and event → the page's handlers done.
async function measured(page: Page, handlers?: number[]): Promise<number> {
  await page.waitForFunction(() => window.__bench.result !== null, null, {
    timeout: 10_000,
  });
  const { result, handlersMs } = await page.evaluate(() => ({
    result: window.__bench.result as number,
    handlersMs: window.__bench.handlersMs ?? NaN,
  }));
  handlers?.push(handlersMs);
  return result;
}

async function waitConnected(page: Page) {
  await page
    .getByTestId("connection-box")
    .and(page.locator('[data-connected="true"]'))
    .waitFor({ timeout: 15_000 });
}

// The picker's grid once the catalogue has settled (Data Dragon's list and the client's merged).
async function settledCardCount(page: Page): Promise<number> {
  const slot = page.getByRole("button", { name: /^Primary Pick: / });
  let last = -1;
  for (let i = 0; i < 40; i++) {
    await slot.click();
    await page.locator(kShown).first().waitFor();
    const count = await page.locator(kShown).count();
    await page.keyboard.press("Escape");
    await page.getByTestId("champion-picker").waitFor({ state: "detached" });
    if (count === last) return count;
    last = count;
    await page.waitForTimeout(500);
  }
  return last;
}

test("page figures", async ({ page, stack, sim }) => {
  test.setTimeout(600_000);
  const summoner = await sim.control<{ puuid: string }>("GET", "/lol-summoner/v1/current-summoner");
  await page.addInitScript((puuid) => {
    localStorage.setItem("setup_complete_guest", "true");
    localStorage.setItem(`setup_complete_${puuid}`, "true");
  }, summoner.puuid);
  await page.addInitScript(installProbes);

  // Navigation to the first paint of the frame: 20 loads (the first cold, the rest from the
  // browser's cache, as the window reloads the embedded page).
  const fcp: number[] = [];
  const frame: number[] = [];
  const afterScript: number[] = [];
  for (let i = 0; i < kRuns; i++) {
    await page.goto(stack.url);
    await page.waitForFunction(() => window.__bench.framePaintedAt !== null);
    const t = await page.evaluate(() => ({
      fcp: performance.getEntriesByName("first-contentful-paint")[0]?.startTime ?? NaN,
      frame: window.__bench.framePaintedAt as number,
      scriptEnd:
        performance
          .getEntriesByType("resource")
          .find((e) => /\/assets\/[^/]+\.js$/.test(e.name))
          ?.toJSON().responseEnd ?? NaN,
    }));
    if (Number.isFinite(t.fcp)) fcp.push(t.fcp);
    frame.push(t.frame);
    afterScript.push(t.frame - t.scriptEnd);
  }
  record("navigation → first contentful paint", "ms", fcp);
  record("navigation → title bar painted (MutationObserver + frame)", "ms", frame);
  record("  of which: script received → title bar painted", "ms", afterScript);

  await waitConnected(page);
  const cards = await settledCardCount(page);
  notes.push(`picker grid: ${cards} cards`);

  // Click on the primary pick slot → the grid painted with every card.
  const slot = page.getByRole("button", { name: /^Primary Pick: / });
  const open: number[] = [];
  const openHandlers: number[] = [];
  const mounts: number[] = [];
  for (let i = 0; i < kRuns; i++) {
    await page.evaluate(
      ([selector, n]) => {
        window.__bench.countRenders = true;
        window.__bench.cardMounts = 0;
        window.__bench.arm("click", () => document.querySelectorAll(selector).length === n);
      },
      [kShown, cards] as const,
    );
    await slot.click();
    open.push(await measured(page, openHandlers));
    mounts.push(await page.evaluate(() => window.__bench.cardMounts));
    await page.evaluate(() => (window.__bench.countRenders = false));
    await page.keyboard.press("Escape");
    await page.getByTestId("champion-picker").waitFor({ state: "detached" });
  }
  record(`click on a slot → picker painted with ${cards} cards`, "ms", open);
  record("  of which: click → the page's handlers and React commit done", "ms", openHandlers);
  record("cards mounted per opening (the counter sees cards)", "cards", mounts);

  // A keystroke in the search → the filtered grid painted; and the cards re-rendered by it.
  await slot.click();
  const search = page.getByRole("searchbox", { name: "Search champions" });
  await search.waitFor();
  await search.focus();
  const names = await page
    .locator(kShown)
    .getByRole("button")
    .evaluateAll((els) => els.map((e) => e.getAttribute("aria-label") ?? ""));
  const keys = ["e", "Backspace", "a", "Backspace", "o", "Backspace", "i", "Backspace"];
  const filter: number[] = [];
  const filterHandlers: number[] = [];
  // BENCH_PAGE_TRACE=<file> records Chromium's performance trace of these keystrokes (style,
  // layout, paint and raster apart); bench/page/trace-summary.py sums it per phase.
  const tracePath = process.env.BENCH_PAGE_TRACE;
  const browser = page.context().browser();
  if (tracePath && browser) {
    await browser.startTracing(page, {
      path: tracePath,
      categories: [
        "devtools.timeline",
        "disabled-by-default-devtools.timeline",
        "blink",
        "cc",
        "viz",
        "gpu",
      ],
    });
  }
  const rerendered: number[] = [];
  const visited: number[] = [];
  for (let i = 0; i < kRuns; i++) {
    const key = keys[i % keys.length] as string;
    const text = key === "Backspace" ? "" : key;
    const expected = names.filter((n) => n.toLowerCase().includes(text)).length;
    await page.evaluate(
      ([selector, n]) => {
        window.__bench.countRenders = true;
        window.__bench.cardRenders = 0;
        window.__bench.cardVisits = 0;
        window.__bench.arm("keydown", () => document.querySelectorAll(selector).length === n);
      },
      [kShown, expected] as const,
    );
    await page.keyboard.press(key);
    filter.push(await measured(page, filterHandlers));
    rerendered.push(await page.evaluate(() => window.__bench.cardRenders));
    visited.push(await page.evaluate(() => window.__bench.cardVisits));
    await page.evaluate(() => (window.__bench.countRenders = false));
  }
  if (tracePath && browser) await browser.stopTracing();
  record("keystroke in the search → filtered grid painted", "ms", filter);
  record("  of which: keydown → the page's handlers and React commit done", "ms", filterHandlers);
  record("card components re-rendered per keystroke", "cards", rerendered);
  record("cards React visited per keystroke and left as they were", "cards", visited);

  // Where the rest of a keystroke's time goes: the same keystrokes with every blur switched off,
  // the blurring backdrops and the workspace's own blur under the picker's veil (a diagnosis
  // only; the page is put back by the next load).
  // The same keystrokes with a style sheet added; removed again afterwards.
  const withStyle = async (content: string): Promise<number[]> => {
    const style = await page.addStyleTag({ content });
    const times: number[] = [];
    for (let i = 0; i < kRuns; i++) {
      const key = keys[i % keys.length] as string;
      const text = key === "Backspace" ? "" : key;
      const expected = names.filter((n) => n.toLowerCase().includes(text)).length;
      await page.evaluate(
        ([selector, n]) =>
          window.__bench.arm("keydown", () => document.querySelectorAll(selector).length === n),
        [kShown, expected] as const,
      );
      await page.keyboard.press(key);
      times.push(await measured(page));
    }
    await style.evaluate((element) => (element as HTMLElement).remove());
    return times;
  };
  const unblurred = await withStyle(
    "* { backdrop-filter: none !important; -webkit-backdrop-filter: none !important; }" +
      " .workspace { filter: none !important; }",
  );
  record("  diagnosis: the same keystrokes without any blur", "ms", unblurred);
  // BENCH_PAGE_TRY_CSS=<rules>[@@<rules>...] weighs style changes against the page as built, in
  // the same run and interleaved keystroke by keystroke (so that a change in the machine's load
  // weighs on every variant alike): variant 0 is the page as built, each other adds its rules.
  const trials = (process.env.BENCH_PAGE_TRY_CSS ?? "").split("@@").filter((t) => t.trim());
  if (trials.length > 0) {
    const sheets = await Promise.all(
      trials.map(async (content) => {
        const sheet = await page.addStyleTag({ content });
        await sheet.evaluate((e) => ((e as HTMLStyleElement).disabled = true));
        return sheet;
      }),
    );
    const times: number[][] = [[], ...trials.map(() => [])];
    for (let i = 0; i < 2 * kRuns; i++) {
      const key = keys[i % keys.length] as string;
      const text = key === "Backspace" ? "" : key;
      const expected = names.filter((n) => n.toLowerCase().includes(text)).length;
      for (const [v, variant] of times.entries()) {
        for (const [j, sheet] of sheets.entries()) {
          await sheet.evaluate((e, on) => ((e as HTMLStyleElement).disabled = !on), j + 1 === v);
        }
        // The field as the key expects it: empty before a letter, one letter before Backspace.
        await page.keyboard.press("Backspace");
        if (key === "Backspace") await page.keyboard.press(keys[(i + 7) % keys.length] as string);
        await page.evaluate(
          () => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))),
        );
        await page.evaluate(
          ([selector, n]) =>
            window.__bench.arm("keydown", () => document.querySelectorAll(selector).length === n),
          [kShown, expected] as const,
        );
        await page.keyboard.press(key);
        variant.push(await measured(page));
      }
    }
    for (const [v, variant] of times.entries()) {
      if (v > 0) notes.push(`trial ${v}: ${trials[v - 1]}`);
      record(
        `  trial ${v}: ${v === 0 ? "as built" : "with its rules"}, interleaved`,
        "ms",
        variant,
      );
    }
    for (const sheet of sheets) await sheet.evaluate((e) => e.remove());
  }
  await page.keyboard.press("Escape");
  await page.getByTestId("champion-picker").waitFor({ state: "detached" });

  // 2,000 auto-status events in one second through the page's event stream, while the player
  // clicks between two workspace tabs: click → the selected tab painted.
  const tabs = ["Automation", "Draft Plan"].map((name) =>
    page.getByRole("tablist", { name: "Workspace sections" }).getByRole("tab", { name }),
  );
  const clicks: number[] = [];
  const clickHandlers: number[] = [];
  const bursts: BurstReport[] = [];
  while (clicks.length < kRuns) {
    const burst = page.evaluate(() => window.__bench.burst(2_000, 1_000));
    const ends = Date.now() + 900;
    while (Date.now() < ends && clicks.length < kRuns) {
      const tab = tabs[clicks.length % 2]!;
      const name = clicks.length % 2 === 0 ? "Automation" : "Draft Plan";
      await page.evaluate((tabName) => {
        window.__bench.arm("click", () =>
          Array.from(document.querySelectorAll('[role="tab"][aria-selected="true"]')).some((t) =>
            (t.textContent ?? "").includes(tabName),
          ),
        );
      }, name);
      await tab.click();
      clicks.push(await measured(page, clickHandlers));
    }
    bursts.push(await burst);
  }
  record("click during the burst → selected tab painted", "ms", clicks);
  record("  of which: click → the page's handlers and React commit done", "ms", clickHandlers);
  record(
    "burst: first to last event sent",
    "ms",
    bursts.map((b) => b.sentMs),
  );
  record(
    "burst: longest gap between animation frames",
    "ms",
    bursts.map((b) => b.longestFrameMs),
  );
  notes.push(`status line after the last burst: "${bursts.at(-1)?.statusText}"`);

  // The built script and style sheet, as the program serves them.
  const index = await (await fetch(stack.url)).text();
  for (const [, path] of index.matchAll(/(?:src|href)="\.?(\/assets\/[^"]+\.(?:js|css))"/g)) {
    const response = await fetch(new URL(path!, stack.baseUrl));
    const bytes = Buffer.from(await response.arrayBuffer());
    notes.push(
      `${path}: ${(bytes.length / 1024).toFixed(1)} KiB, ` +
        `${(gzipSync(bytes).length / 1024).toFixed(1)} KiB gzipped`,
    );
  }

  // The bridge calls one page load makes in its first minute with the client connected.
  const counts = new Map<string, number>();
  page.on("request", (request) => {
    if (request.method() !== "POST" || new URL(request.url()).pathname !== "/bridge") return;
    try {
      const { kind, name } = JSON.parse(request.postData() ?? "{}") as {
        kind: string;
        name: string;
      };
      const key = kind === "shell" ? `shell ${name}` : name;
      counts.set(key, (counts.get(key) ?? 0) + 1);
    } catch {
      // not a bridge message
    }
  });
  await page.goto(stack.url);
  await page.waitForTimeout(60_000);
  const calls = [...counts.entries()].sort((a, b) => b[1] - a[1]);
  notes.push(`bridge calls in the first minute: ${calls.map(([n, c]) => `${n} ${c}`).join(", ")}`);

  const text = report();
  console.log(`\n${text}\n`);
  writeFileSync(join(artifactsDir(), "bench-page.txt"), `${text}\n`);
});
