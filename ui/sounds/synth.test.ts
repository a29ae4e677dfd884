import { afterEach, describe, expect, it, vi } from "vitest";

import type { SoundEffect } from "./effects";
import { createSynth, type SoundContext } from "./synth";

// Records what the synthesiser asks of Web Audio: per oscillator its type, frequency, start and
// stop, and the envelope of the gain node it feeds.
class FakeContext {
  state: AudioContextState = "running";
  currentTime = 10;
  destination = { node: "speakers" } as unknown as AudioDestinationNode;
  resumes = 0;
  tones: {
    type: string;
    frequency: number;
    start: number;
    stop: number;
    envelope: unknown[][];
    output: unknown;
  }[] = [];

  resume = () => {
    this.resumes++;
    this.state = "running";
    return Promise.resolve();
  };

  createOscillator = () => {
    const tone = {
      type: "",
      frequency: 0,
      start: NaN,
      stop: NaN,
      envelope: [] as unknown[][],
      output: null as unknown,
    };
    this.tones.push(tone);
    return {
      set type(t: string) {
        tone.type = t;
      },
      frequency: {
        set value(f: number) {
          tone.frequency = f;
        },
      },
      connect: (gain: { envelope: unknown[][]; connect: unknown }) => {
        tone.envelope = gain.envelope;
        tone.output = gain;
      },
      start: (t: number) => (tone.start = t),
      stop: (t: number) => (tone.stop = t),
    };
  };

  createGain = () => {
    const envelope: unknown[][] = [];
    const node = {
      envelope,
      destination: null as unknown,
      gain: {
        setValueAtTime: (v: number, t: number) => envelope.push(["set", v, t]),
        linearRampToValueAtTime: (v: number, t: number) => envelope.push(["linear", v, t]),
        exponentialRampToValueAtTime: (v: number, t: number) => envelope.push(["exp", v, t]),
      },
      connect: (to: unknown) => (node.destination = to),
    };
    return node;
  };
}

function synthWith(...contexts: FakeContext[]) {
  const created: FakeContext[] = [];
  const synth = createSynth(() => {
    const next = contexts[created.length] ?? new FakeContext();
    created.push(next);
    return next as unknown as SoundContext;
  });
  return { synth, created };
}

const near = (a: number, b: number) => Math.abs(a - b) < 1e-9;

describe("sound synthesiser", () => {
  afterEach(() => vi.restoreAllMocks());

  // f, d, g, w, o as voiced.
  it.each<[SoundEffect, [number, number, number, string, number][]]>([
    [
      "lock",
      [
        [300, 0.08, 0.2, "square", 0],
        [500, 0.1, 0.18, "sine", 0.06],
        [700, 0.15, 0.15, "sine", 0.12],
      ],
    ],
    [
      "ban",
      [
        [180, 0.12, 0.25, "sawtooth", 0],
        [120, 0.2, 0.18, "square", 0.1],
      ],
    ],
    [
      "match-found",
      [
        [523, 0.12, 0.2, "sine", 0],
        [659, 0.12, 0.18, "sine", 0.1],
        [784, 0.12, 0.16, "sine", 0.2],
        [1047, 0.2, 0.15, "sine", 0.3],
      ],
    ],
    [
      "accepted",
      [
        [880, 0.08, 0.18, "sine", 0],
        [1100, 0.12, 0.15, "sine", 0.09],
      ],
    ],
    [
      "login",
      [
        [523, 0.08, 0.15, "sine", 0],
        [784, 0.1, 0.12, "sine", 0.1],
        [1047, 0.15, 0.1, "sine", 0.2],
      ],
    ],
  ])("%s plays its tones with the envelope", (effect, tones) => {
    const context = new FakeContext();
    synthWith(context).synth.play(effect);
    expect(context.tones).toHaveLength(tones.length);
    context.tones.forEach((played, i) => {
      const [f, d, g, w, o] = tones[i]!;
      const t0 = context.currentTime + o;
      expect([played.type, played.frequency]).toEqual([w, f]);
      expect(near(played.start, t0) && near(played.stop, t0 + d + 0.01)).toBe(true);
      const [set, rise, fall] = played.envelope as [string, number, number][];
      expect([set?.[0], set?.[1], rise?.[0], rise?.[1], fall?.[0], fall?.[1]]).toEqual([
        "set",
        0.001,
        "linear",
        g,
        "exp",
        0.001,
      ]);
      expect(near(set![2], t0) && near(rise![2], t0 + 0.01) && near(fall![2], t0 + d)).toBe(true);
      expect((played.output as { destination: unknown }).destination).toBe(context.destination);
    });
  });

  it("creates one context on first use, resumes it when suspended and replaces it when closed", () => {
    const first = new FakeContext();
    const second = new FakeContext();
    const { synth, created } = synthWith(first, second);
    expect(created).toHaveLength(0);
    synth.play("lock");
    synth.play("ban");
    expect(created).toEqual([first]);
    expect(first.resumes).toBe(0);

    first.state = "suspended";
    synth.play("accepted");
    expect(first.resumes).toBe(1);
    expect(created).toHaveLength(1);

    first.state = "closed";
    synth.play("accepted");
    expect(created).toEqual([first, second]);
    expect(second.tones).toHaveLength(2);
  });

  it("reports failures to the console only", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const failing = createSynth(() => {
      throw new Error("no audio device");
    });
    expect(() => failing.play("lock")).not.toThrow();
    expect(error).toHaveBeenCalledWith(
      "Sound error:",
      expect.objectContaining({ message: "no audio device" }),
    );

    const refusing = new FakeContext();
    refusing.state = "suspended";
    refusing.resume = () => Promise.reject(new Error("not allowed"));
    synthWith(refusing).synth.play("ban");
    await Promise.resolve();
    expect(error).toHaveBeenLastCalledWith(
      "Sound error:",
      expect.objectContaining({ message: "not allowed" }),
    );

    // A context that fails in the middle of an effect is reported and stays in use: the next
    // effect plays on it in full.
    const flaky = new FakeContext();
    const create = flaky.createOscillator;
    flaky.createOscillator = () => {
      if (flaky.tones.length === 1) {
        flaky.createOscillator = create;
        throw new Error("oscillator limit");
      }
      return create();
    };
    const { synth: shaky, created } = synthWith(flaky);
    shaky.play("lock");
    expect(error).toHaveBeenLastCalledWith(
      "Sound error:",
      expect.objectContaining({ message: "oscillator limit" }),
    );
    shaky.play("login");
    expect(created).toEqual([flaky]);
    expect(flaky.tones.map((t) => t.frequency)).toEqual([300, 523, 784, 1047]);
  });
});
