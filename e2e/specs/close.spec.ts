import type { Bridge } from "../fixtures/bridge";
import { expect, test } from "../fixtures/harness";
import { App } from "../pages/app";
import { TrayCloseDialog } from "../pages/tray-close-dialog";

// What the window was asked to do, without the maximised-state reads the page makes on its own.
const operations = async (bridge: Bridge) =>
  (await bridge.windowCalls()).filter((call) => call !== "window.is_maximized");

test("with minimize_to_tray absent the first close explains the tray once, then closes hide at once", async ({
  appPage,
  bridge,
  artifactPath,
}) => {
  // Six closes, three cancels and a reload: more than a loaded two-core machine does in 30 s.
  test.setTimeout(60_000);
  const app = new App(appPage);
  const dialog = new TrayCloseDialog(appPage);

  await app.titleBar.close.click();
  await expect(dialog.root).toBeVisible();
  await expect(dialog.root).toContainText("Still running");
  await expect(dialog.root).toContainText(
    "Close hides the window so pick and ban tools can keep watching in the background. Reopen " +
      "it from the tray icon, or use Quit Brisvane in the tray menu to fully exit.",
  );
  await appPage.screenshot({ path: artifactPath("tray-close-dialog.png") });

  // Every way of cancelling leaves the window where it is and the notice unseen.
  const cancels = [
    () => dialog.cancel.click(),
    () => dialog.cancelX.click(),
    // The backdrop, away from the card.
    () => appPage.mouse.click(8, 790),
  ];
  for (const cancel of cancels) {
    await expect(dialog.root).toBeVisible();
    await cancel();
    await expect(dialog.root).toBeHidden();
    await app.titleBar.close.click();
  }
  expect(await operations(bridge)).toEqual([]);

  await dialog.keepRunning.click();
  await expect(dialog.root).toBeHidden();
  await expect.poll(() => operations(bridge)).toEqual(["hide_main_window"]);
  expect(await appPage.evaluate(() => localStorage.getItem("tray_close_warning_seen"))).toBe(
    "true",
  );

  // Seen: the next close hides without asking, in this page load and the next.
  await app.titleBar.close.click();
  await expect.poll(() => operations(bridge)).toEqual(["hide_main_window", "hide_main_window"]);
  await expect(dialog.root).toBeHidden();
  await appPage.reload();
  await app.titleBar.close.click();
  await expect
    .poll(() => operations(bridge))
    .toEqual(["hide_main_window", "hide_main_window", "hide_main_window"]);
  await expect(dialog.root).toBeHidden();
});

test("with minimize_to_tray false, close closes the window without the notice", async ({
  appPage,
  bridge,
}) => {
  const app = new App(appPage);
  await appPage.evaluate(() => localStorage.setItem("minimize_to_tray", "false"));
  await app.titleBar.close.click();
  await expect.poll(() => operations(bridge)).toEqual(["window.close"]);
  await expect(new TrayCloseDialog(appPage).root).toBeHidden();
});
