import { describe, expect, it } from "vitest";

import { backdropRule, kOverlayLevels, overlayZIndex, type OverlayId } from "./overlay-order";

describe("overlay stacking", () => {
  it("stacks the overlays bottom to top, overlays of one level side by side", () => {
    const bottomToTop: OverlayId[][] = [
      ["champion-info"],
      ["admin-panel", "champion-notes", "leaderboard"],
      ["auto-accept-warning"],
      ["settings", "sign-in"],
      ["first-run-setup", "matchup-dashboard"],
      ["release-notes"],
      ["tray-close"],
      ["forced-update"],
      ["device-ban", "announcement"],
      ["title-bar-menu"],
    ];
    const z = bottomToTop.map((level) => level.map(overlayZIndex));
    for (const level of z) expect(new Set(level).size).toBe(1);
    const levels = z.map((level) => level[0] as number);
    expect([...levels].sort((a, b) => a - b)).toEqual(levels);
    expect(new Set(levels).size).toBe(levels.length);
    expect(kOverlayLevels.flatMap((l) => l.overlays.map((o) => o.id))).toEqual(bottomToTop.flat());
  });

  it("closes on a backdrop press only the overlays that allow it", () => {
    const closing = kOverlayLevels
      .flatMap((l) => l.overlays.map((o) => o.id))
      .filter((id) => backdropRule(id) === "close");
    expect(closing.sort()).toEqual(
      [
        "settings",
        "sign-in",
        "tray-close",
        "champion-notes",
        "matchup-dashboard",
        "admin-panel",
        "leaderboard",
        "champion-info",
      ].sort(),
    );
  });
});
