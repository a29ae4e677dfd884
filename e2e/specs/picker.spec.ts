import { expect, test } from "../fixtures/harness";
import { App } from "../pages/app";
import { DraftPlan } from "../pages/draft-plan";

test("the picker opens from the primary pick, searches, filters, sorts and chooses", async ({
  appPage,
  pageErrors,
  artifactPath,
}) => {
  const app = new App(appPage);
  const plan = new DraftPlan(appPage);
  const picker = plan.picker;
  await app.workspace.expectConnected();

  await plan.openPicker("Primary Pick");
  await expect(picker.banner).toHaveText("Primary Pick - Click a champion");
  await expect(plan.slot("Primary Pick")).toContainText("Click a champion →");
  await expect(picker.search).toBeFocused();
  const all = await picker.shown();
  // Data Dragon's list merged with the client's, and Locke, who is always there: A–Z.
  expect(all.length).toBeGreaterThan(160);
  expect(all).toEqual([...all].sort((a, b) => a.localeCompare(b)));
  expect(all).toEqual(expect.arrayContaining(["Aatrox", "Nunu & Willump", "Kai'Sa", "Locke"]));
  await expect(picker.portrait("Aatrox")).toHaveJSProperty("complete", true);
  await appPage.screenshot({ path: artifactPath("picker-open.png") });

  // Typing filters as the player types, case-insensitively.
  await picker.search.pressSequentially("KA");
  await expect(picker.clearSearch).toBeVisible();
  const ka = await picker.shown();
  expect(ka.length).toBeGreaterThan(3);
  expect(ka.every((n) => n.toLowerCase().includes("ka"))).toBe(true);

  // A class filter on top of the search, then alone; pressing it again clears it.
  await picker.classButton("Marksman").click();
  await expect(picker.classButton("Marksman")).toHaveAttribute("aria-pressed", "true");
  await expect.poll(() => picker.shown()).toEqual(["Kai'Sa", "Kalista"]);
  await picker.clearSearch.click();
  await expect(picker.search).toHaveValue("");
  const marksmen = await picker.shown();
  expect(marksmen).toEqual(expect.arrayContaining(["Jinx", "Ashe", "Senna", "Ezreal"]));
  expect(marksmen).not.toContain("Garen");

  // Role order: by first class (assassin first), champions A–Z within a class.
  await picker.classButton("Marksman").click();
  await picker.sortButton("Role").click();
  const byRole = await picker.shown();
  expect(byRole.length).toBe(all.length);
  expect(byRole.slice(0, 3)).toEqual(["Akali", "Diana", "Ekko"]);
  // A champion without classes comes last.
  expect(byRole.at(-1)).toBe("Locke");

  await picker.classButton("Marksman").click();
  await picker.card("Jinx").click();
  await expect(picker.root).toBeHidden();
  await expect(plan.slot("Primary Pick")).toHaveAccessibleName("Primary Pick: Jinx");
  await expect(plan.preview).toContainText("Jinx");

  // The next opening keeps filter and sort, not the search; the chosen card wears its badge.
  await plan.openPicker("Backup Pick");
  await expect(picker.search).toHaveValue("");
  await expect(picker.classButton("Marksman")).toHaveAttribute("aria-pressed", "true");
  await expect(picker.sortButton("Role")).toHaveAttribute("aria-pressed", "true");
  await expect(picker.card("Jinx")).toHaveAccessibleName("Jinx (P1)");
  await expect(picker.card("Jinx")).toHaveAttribute("data-picked", "true");
  // The same champion may stand in two pick slots.
  await picker.card("Jinx").click();
  await expect(plan.slot("Backup Pick")).toHaveAccessibleName("Backup Pick: Jinx");
  expect(pageErrors).toEqual([]);
});

test("a ban slot covers picked champions, and the picker closes by its button and its empty space", async ({
  appPage,
}) => {
  const plan = new DraftPlan(appPage);
  const picker = plan.picker;
  await new App(appPage).workspace.expectConnected();
  await plan.choose("Primary Pick", "Ahri");

  await plan.openPicker("Primary Ban");
  await expect(picker.banner).toHaveText("Primary Ban - Click a champion");
  await picker.search.fill("Ahri");
  await expect(picker.card("Ahri")).toHaveAttribute("aria-disabled", "true");
  // Playwright would wait for a disabled-looking card forever; the player can still click it.
  await picker.card("Ahri").click({ force: true });
  // Covered: nothing chosen, the picker stays, and the champion's details open instead.
  await expect(picker.root).toBeVisible();
  await expect(plan.slot("Primary Ban")).toHaveAccessibleName("Primary Ban: empty");
  const details = appPage.getByRole("dialog", { name: "Ahri details" });
  await expect(details).toBeVisible();
  await details.getByRole("button", { name: "Close" }).click();
  await expect(details).toBeHidden();

  // The empty area around the grid closes it and forgets the search.
  const box = await picker.space.boundingBox();
  if (!box) throw new Error("the picker's panel has no box");
  await picker.space.click({ position: { x: box.width - 6, y: box.height - 6 } });
  await expect(picker.root).toBeHidden();
  await plan.openPicker("Primary Ban");
  await expect(picker.search).toHaveValue("");
  await picker.choose("Yasuo");
  await expect(plan.slot("Primary Ban")).toHaveAccessibleName("Primary Ban: Yasuo");

  // Its close button closes it with nothing chosen. (The floating panel covers the slots, so a
  // second click on the target slot cannot reach it with the pointer.)
  await plan.openPicker("Backup Ban");
  await picker.close.click();
  await expect(picker.root).toBeHidden();
  await expect(plan.slot("Backup Ban")).toHaveAccessibleName("Backup Ban: empty");

  // A filled slot's own clear button empties it without opening the picker.
  await appPage.getByRole("button", { name: "Clear Primary Ban" }).click();
  await expect(plan.slot("Primary Ban")).toHaveAccessibleName("Primary Ban: empty");
  await expect(picker.root).toBeHidden();
});

test("the picker loads the portraits of the cards on screen, not of those out of view", async ({
  appPage,
}) => {
  const plan = new DraftPlan(appPage);
  const picker = plan.picker;
  await new App(appPage).workspace.expectConnected();
  await plan.openPicker("Primary Pick");
  const shown = await picker.shown();
  const [first, last] = [shown[0] as string, shown.at(-1) as string];
  const loaded = (name: string) =>
    picker.portrait(name).evaluate((img: HTMLImageElement) => img.complete && img.naturalWidth);
  await expect.poll(() => loaded(first)).toBeGreaterThan(0);
  // The last card, rows below the visible ones, has not drawn its portrait (the preload fetches
  // it in the background).
  await expect(picker.portrait(last)).toHaveCount(0);
  await picker.card(last).scrollIntoViewIfNeeded();
  await expect.poll(() => loaded(last)).toBeGreaterThan(0);
});

test("Escape closes a dialog over the picker first, then the picker", async ({ appPage }) => {
  const app = new App(appPage);
  const plan = new DraftPlan(appPage);
  await app.workspace.expectConnected();
  await plan.openPicker("Primary Pick");
  // The title bar stays above the floating panel: its Close opens the tray notice over it.
  await app.titleBar.close.click();
  const notice = appPage.getByRole("dialog", { name: "Brisvane will stay in your tray" });
  await expect(notice).toBeVisible();
  // The notice is what a press in the middle of the window reaches.
  const topmost = await appPage.evaluate(() => {
    const hit = document.elementFromPoint(innerWidth / 2, innerHeight / 2);
    return hit?.closest("[data-overlay]")?.getAttribute("data-overlay") ?? null;
  });
  expect(topmost).toBe("tray-close");

  await appPage.keyboard.press("Escape");
  await expect(notice).toBeHidden();
  await expect(plan.picker.root).toBeVisible();
  await appPage.keyboard.press("Escape");
  await expect(plan.picker.root).toBeHidden();
});

test("what the player types as the picker opens goes to its search", async ({ appPage }) => {
  const app = new App(appPage);
  const plan = new DraftPlan(appPage);
  await app.workspace.expectConnected();
  // Typed straight after the click, before the search has taken the focus.
  await plan.slot("Primary Pick").click();
  await appPage.keyboard.type("yas");
  await expect(plan.picker.search).toBeFocused();
  await expect(plan.picker.search).toHaveValue("yas");
  await expect.poll(() => plan.picker.shown()).toEqual(["Yasuo"]);
});
