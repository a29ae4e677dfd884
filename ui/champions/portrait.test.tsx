// @vitest-environment jsdom
import { act, cleanup, fireEvent, render } from "@testing-library/react";
import { Profiler } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { catalogueStore } from "./catalogue";
import { ChampionPortrait } from "./ChampionPortrait";
import { championIconUrl, createPortraitPreloader, portraitUrls } from "./portrait";

// Read by the page configuration on first use, which comes after the imports.
window.__BRISVANE_CONFIG__ = { ddragon_base_url: "https://dd.test" };

const icon = (key: string, version = "16.11.1") =>
  `https://dd.test/cdn/${version}/img/champion/${key}.png`;

describe("portrait URLs", () => {
  const state = {
    version: "16.11.1",
    keys: { "Kai'Sa": "KaisaId" },
    localArt: { Zed: "art:///Zed.png" },
  };

  it.each([
    ["Zed", { src: "art:///Zed.png", fallback: icon("Zed") }],
    ["Kai'Sa", { src: icon("KaisaId"), fallback: icon("KaisaId") }],
    ["Dr. Mundo", { src: icon("DrMundo"), fallback: icon("DrMundo") }],
  ])("%s", (name, urls) => {
    expect(portraitUrls(name, state)).toEqual(urls);
  });

  it("are empty without a Data Dragon address, except for local art", () => {
    expect(portraitUrls("Ahri", state, "")).toEqual({ src: "", fallback: "" });
    expect(portraitUrls("Zed", state, "")).toEqual({ src: "art:///Zed.png", fallback: "" });
  });

  it("slot icons use the key from the name alone", () => {
    expect(championIconUrl("Kai'Sa", "16.12.1")).toBe(icon("Kaisa", "16.12.1"));
    expect(championIconUrl("")).toBe("");
  });
});

describe("ChampionPortrait", () => {
  beforeEach(() => catalogueStore.setState(catalogueStore.getInitialState(), true));
  afterEach(cleanup);

  const shown = (container: HTMLElement) => {
    const img = container.querySelector("img");
    return img ? img.getAttribute("src") : `letter ${container.textContent}`;
  };

  it("falls back from local art to Data Dragon to the first letter", () => {
    catalogueStore.getState().addLocalArt({ "kai'Sa": "x", "Kai'Sa": "art:///Kaisa.png" });
    const { container } = render(<ChampionPortrait name="Kai'Sa" />);
    const img = container.querySelector("img")!;
    expect(img.getAttribute("decoding")).toBe("async");
    expect(img.getAttribute("draggable")).toBe("false");
    expect(shown(container)).toBe("art:///Kaisa.png");
    fireEvent.error(container.querySelector("img")!);
    expect(shown(container)).toBe(icon("Kaisa"));
    fireEvent.error(container.querySelector("img")!);
    expect(shown(container)).toBe("letter K");
  });

  it("shows the letter after one failure when there is no local art", () => {
    const { container } = render(<ChampionPortrait name="zed" />);
    fireEvent.error(container.querySelector("img")!);
    expect(shown(container)).toBe("letter Z");
  });

  it("starts over when a URL changes", () => {
    const { container } = render(<ChampionPortrait name="Zed" />);
    fireEvent.error(container.querySelector("img")!);
    expect(shown(container)).toBe("letter Z");
    act(() => catalogueStore.getState().addLocalArt({ Zed: "art:///Zed.png" }));
    expect(shown(container)).toBe("art:///Zed.png");
    act(() => catalogueStore.getState().setVersion("16.12.1"));
    fireEvent.error(container.querySelector("img")!);
    expect(shown(container)).toBe(icon("Zed", "16.12.1"));
  });

  it("is redrawn by its own champion's art only", () => {
    const commits: string[] = [];
    const onRender = (id: string) => commits.push(id);
    render(
      <>
        <Profiler id="Zed" onRender={onRender}>
          <ChampionPortrait name="Zed" />
        </Profiler>
        <Profiler id="Ahri" onRender={onRender}>
          <ChampionPortrait name="Ahri" />
        </Profiler>
      </>,
    );
    commits.length = 0;
    act(() => catalogueStore.getState().addLocalArt({ Ahri: "art:///Ahri.png" }));
    expect(commits).toEqual(["Ahri"]);
  });
});

describe("portrait preloading", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("staggers loads by 6 ms a position up to 900 ms, once per URL", () => {
    const loaded: [string, number][] = [];
    const preloader = createPortraitPreloader((url) => loaded.push([url, Date.now()]));
    const start = Date.now();
    const urls = Array.from({ length: 200 }, (_, i) => `u${i}`);
    preloader.preload(urls);
    vi.advanceTimersByTime(900);
    expect(loaded).toHaveLength(200);
    const at = new Map(loaded.map(([url, t]) => [url, t - start]));
    expect([at.get("u0"), at.get("u1"), at.get("u10"), at.get("u150"), at.get("u199")]).toEqual([
      0, 6, 60, 900, 900,
    ]);

    preloader.preload(["u3", "fresh", "", "u4"]);
    vi.advanceTimersByTime(900);
    expect(loaded.slice(200).map(([url]) => url)).toEqual(["fresh"]);
  });

  it("cancels pending loads, which a later opening schedules again", () => {
    const loaded: string[] = [];
    const preloader = createPortraitPreloader((url) => loaded.push(url));
    const cancel = preloader.preload(["a", "b", "c"]);
    vi.advanceTimersByTime(6);
    cancel();
    vi.advanceTimersByTime(900);
    expect(loaded).toEqual(["a", "b"]);
    preloader.preload(["a", "b", "c"]);
    vi.advanceTimersByTime(900);
    expect(loaded).toEqual(["a", "b", "c"]);
  });
});
