import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import type { ArtCacheChampion } from "../bridge";
import { kArtCacheSettleMs, startArtCache, type ArtCacheDeps } from "./art-cache";
import { catalogueStore } from "./catalogue";

// The native side as the art cache sees it: prepare calls are recorded and answered when the test
// says, paths become `art://` URLs (or are refused), and events are pushed by hand.
function nativeSide() {
  const calls: {
    version: string;
    champions: ArtCacheChampion[];
    answer(paths: Record<string, string>): void;
  }[] = [];
  let handler: ((payload: unknown) => void) | null = null;
  const deps: Partial<ArtCacheDeps> = {
    prepare: (version, champions) =>
      new Promise((resolve) => calls.push({ version, champions, answer: resolve })),
    fileUrl: async (path) => {
      if (path.includes("refused")) throw new Error("No page transport serves local files.");
      return `art://${path}`;
    },
    listen: (_event, h) => {
      handler = h;
      return () => (handler = null);
    },
  };
  return { deps, calls, emit: (payload: unknown) => handler?.(payload) };
}

const flush = () => vi.advanceTimersByTimeAsync(0);

describe("art cache preparation", () => {
  let stop = () => {};

  beforeEach(() => {
    vi.useFakeTimers();
    catalogueStore.setState(catalogueStore.getInitialState(), true);
    catalogueStore
      .getState()
      .replace(["Fiddlesticks", "Kai'Sa", "Locke", "Zed"], { Zed: "ZedKey" });
  });
  afterEach(() => {
    stop();
    vi.useRealTimers();
  });

  it("asks 4.5 s after the inputs last changed, with the art-cache key of every name", async () => {
    const native = nativeSide();
    stop = startArtCache(native.deps);
    await vi.advanceTimersByTimeAsync(kArtCacheSettleMs - 100);
    catalogueStore.getState().setVersion("16.12.1");
    await vi.advanceTimersByTimeAsync(kArtCacheSettleMs - 1);
    expect(native.calls).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(native.calls).toHaveLength(1);
    expect(native.calls[0]?.version).toBe("16.12.1");
    expect(native.calls[0]?.champions).toEqual([
      { name: "Fiddlesticks", key: "FiddleSticks" },
      { name: "Kai'Sa", key: "Kaisa" },
      { name: "Locke", key: "Locke" },
      { name: "Zed", key: "ZedKey" },
    ]);

    native.calls[0]?.answer({ Zed: "/cache/16121/ZedKey.png", "Kai'Sa": "/refused/Kaisa.png" });
    await flush();
    expect(catalogueStore.getState().localArt).toEqual({ Zed: "art:///cache/16121/ZedKey.png" });
  });

  it("drops an answer that arrives after the inputs changed again, then asks anew", async () => {
    const native = nativeSide();
    stop = startArtCache(native.deps);
    await vi.advanceTimersByTimeAsync(kArtCacheSettleMs);
    catalogueStore.getState().addClientNames(["Newcomer"]);
    native.calls[0]?.answer({ Zed: "/cache/Zed.png" });
    await flush();
    expect(catalogueStore.getState().localArt).toEqual({});

    await vi.advanceTimersByTimeAsync(kArtCacheSettleMs);
    expect(native.calls).toHaveLength(2);
    expect(native.calls[1]?.champions.map((c) => c.name)).toContain("Newcomer");
  });

  it("does not restart for a client list that brings no new name", async () => {
    const native = nativeSide();
    stop = startArtCache(native.deps);
    await vi.advanceTimersByTimeAsync(kArtCacheSettleMs - 1);
    catalogueStore.getState().addClientNames(["Zed"]);
    await vi.advanceTimersByTimeAsync(1);
    expect(native.calls).toHaveLength(1);
  });

  it("drops the answer and the timer after the teardown", async () => {
    const native = nativeSide();
    stop = startArtCache(native.deps);
    await vi.advanceTimersByTimeAsync(kArtCacheSettleMs);
    stop();
    native.calls[0]?.answer({ Zed: "/cache/Zed.png" });
    catalogueStore.getState().setVersion("16.12.1");
    await vi.advanceTimersByTimeAsync(kArtCacheSettleMs * 2);
    expect(native.calls).toHaveLength(1);
    expect(catalogueStore.getState().localArt).toEqual({});
  });

  it("ignores a failed preparation", async () => {
    const native = nativeSide();
    stop = startArtCache({
      ...native.deps,
      prepare: () => Promise.reject(new Error("Could not find app data folder: denied")),
    });
    await vi.advanceTimersByTimeAsync(kArtCacheSettleMs);
    expect(catalogueStore.getState().localArt).toEqual({});
  });

  it("merges progress events of the current version only", async () => {
    const native = nativeSide();
    stop = startArtCache(native.deps);
    native.emit({ version: "16.11.1", images: { Zed: "/c/Zed.png" } });
    native.emit({ version: "16.10.1", images: { "Kai'Sa": "/c/old/Kaisa.png" } });
    native.emit({ version: "16.11.1" });
    native.emit({ version: "16.11.1", images: ["not", "a", "map"] });
    await flush();
    native.emit({ version: "16.11.1", images: { Fiddlesticks: "/c/FiddleSticks.png", Zed: 7 } });
    await flush();
    expect(catalogueStore.getState().localArt).toEqual({
      Zed: "art:///c/Zed.png",
      Fiddlesticks: "art:///c/FiddleSticks.png",
    });
  });

  it("asks the shell for each path's URL once, however often the events repeat it", async () => {
    const native = nativeSide();
    const fileUrl = vi.fn(native.deps.fileUrl!);
    stop = startArtCache({ ...native.deps, fileUrl });
    native.emit({ version: "16.11.1", images: { Zed: "/c/Zed.png" } });
    native.emit({ version: "16.11.1", images: { Zed: "/c/Zed.png", Locke: "/c/Locke.png" } });
    await flush();
    native.emit({ version: "16.11.1", images: { Zed: "/c/Zed.png", Locke: "/c/Locke.png" } });
    await flush();
    expect(fileUrl.mock.calls.map(([path]) => path)).toEqual(["/c/Zed.png", "/c/Locke.png"]);
    expect(catalogueStore.getState().localArt).toEqual({
      Zed: "art:///c/Zed.png",
      Locke: "art:///c/Locke.png",
    });
  });
});
