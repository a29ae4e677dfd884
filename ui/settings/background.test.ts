import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { preferencesStore } from "../state/settings";
import { createMemoryBackend, installStorageBackend, storage } from "../storage/local";
import { startPersistence } from "../shell/app/persist";
import { applyBackground, backgroundStyle, type BackgroundSettings } from "./background";

const base: BackgroundSettings = {
  preset: "none",
  opacity: 18,
  blur: 14,
  customColor: "#102231",
  customImage: "",
};
const dd = "http://dd.test/";

describe("the background", () => {
  it.each<[string, Partial<BackgroundSettings>, Partial<ReturnType<typeof backgroundStyle>>]>([
    [
      "strength 55 on a preset",
      { preset: "rift", opacity: 55 },
      {
        opacity: 0.55,
        image: 'url("http://dd.test/cdn/img/champion/splash/Irelia_0.jpg")',
        position: "center 28%",
      },
    ],
    ["None whatever the slider", { preset: "none", opacity: 55 }, { opacity: 0, image: "none" }],
    [
      "an unknown preset as None",
      { preset: "mystery", opacity: 40 },
      { opacity: 0, image: "none", position: "center" },
    ],
    [
      "custom colour at strength 0",
      { preset: "custom-color", opacity: 0, customColor: "#abcdef" },
      {
        opacity: 0,
        image: "linear-gradient(#abcdef, #abcdef)",
      },
    ],
    [
      "a custom image without its quotes",
      { preset: "custom-image", customImage: '  https://x.test/a"b.png ' },
      {
        image: 'url("https://x.test/ab.png")',
        position: "center",
        opacity: 0.18,
      },
    ],
    [
      "an empty custom image as no picture",
      { preset: "custom-image", customImage: "   " },
      {
        image: "none",
        position: "center",
      },
    ],
    [
      "Blood Moon's skin 11",
      { preset: "blood-moon-bg" },
      {
        image: 'url("http://dd.test/cdn/img/champion/splash/Diana_11.jpg")',
        position: "center 20%",
      },
    ],
    [
      "unreadable numbers as 0",
      { preset: "rift", opacity: "lots", blur: "" },
      { opacity: 0, blurPx: 0 },
    ],
    [
      "out-of-range numbers limited",
      { preset: "rift", opacity: 250, blur: 99 },
      { opacity: 1, blurPx: 30 },
    ],
    [
      "negative numbers limited",
      { preset: "rift", opacity: -5, blur: -3 },
      { opacity: 0, blurPx: 0 },
    ],
  ])("%s", (_name, change, expected) => {
    expect(backgroundStyle({ ...base, ...change }, dd)).toMatchObject(expected);
  });

  it("cannot leave the url() text through a backslash or a line break", () => {
    const style = backgroundStyle(
      { ...base, preset: "custom-image", customImage: 'x.png\\"); background: red; /*\n' },
      dd,
    );
    expect(style.image).toBe('url("x.png); background: red; /*")');
  });

  describe("applied", () => {
    let stopPersistence: () => void = () => {};
    beforeEach(() => {
      installStorageBackend(createMemoryBackend());
      preferencesStore.setState(preferencesStore.getInitialState(), true);
      stopPersistence = startPersistence();
    });
    afterEach(() => stopPersistence());

    it("sets the four root properties and stores the five settings", () => {
      const set = new Map<string, string>();
      applyBackground(
        { style: { setProperty: (k, v) => void set.set(k, v) } },
        { preset: "void-bloom", opacity: 30, blur: 7, customColor: "#000000", customImage: "u" },
        dd,
      );
      expect(Object.fromEntries(set)).toEqual({
        "--app-bg-image": 'url("http://dd.test/cdn/img/champion/splash/Kaisa_0.jpg")',
        "--app-bg-position": "center 20%",
        "--app-bg-opacity": "0.3",
        "--app-bg-blur": "7px",
      });
      expect(storage.backgroundPreset.get()).toBe("void-bloom");
      expect(storage.backgroundOpacity.get()).toBe(30);
      expect(storage.backgroundBlur.get()).toBe(7);
      expect(storage.backgroundCustomColor.get()).toBe("#000000");
      expect(storage.backgroundCustomImage.get()).toBe("u");
    });
  });
});
