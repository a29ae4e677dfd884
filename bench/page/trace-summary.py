#!/usr/bin/env python3
"""Sums a Chromium performance trace per phase: the renderer's main thread (script, style, layout,
paint, ...) and the raster and compositor threads, in ms per keystroke.
    bench/page/trace-summary.py TRACE.json [KEYSTROKES]   (default 20)"""
import collections
import json
import sys

kPhases = [
    "EventDispatch", "FunctionCall", "RunMicrotasks", "TimerFire", "FireAnimationFrame",
    "UpdateLayoutTree", "Layout", "PrePaint", "Paint", "Layerize", "UpdateLayer",
    "CompositeLayers", "Commit", "HitTest", "IntersectionObserverController::computeIntersections",
    "RasterTask", "ImageDecodeTask", "Decode Image", "DrawFrame", "BeginMainThreadFrame",
]

def main() -> None:
    path = sys.argv[1]
    keystrokes = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    with open(path) as f:
        data = json.load(f)
    events = data["traceEvents"] if isinstance(data, dict) else data
    names = {}
    for e in events:
        if e.get("ph") == "M" and e.get("name") == "thread_name":
            names[(e["pid"], e["tid"])] = e["args"]["name"]
    totals = collections.defaultdict(float)
    counts = collections.Counter()
    open_begin = {}
    for e in events:
        name = e.get("name")
        if name not in kPhases:
            continue
        thread = names.get((e.get("pid"), e.get("tid")), "?")
        key = (thread.split(".")[0].rstrip("0123456789/"), name)
        if e.get("ph") == "X":
            totals[key] += e.get("dur", 0) / 1000
            counts[key] += 1
        elif e.get("ph") == "B":
            open_begin[(e["pid"], e["tid"], name)] = e["ts"]
        elif e.get("ph") == "E":
            ts = open_begin.pop((e["pid"], e["tid"], name), None)
            if ts is not None:
                totals[key] += (e["ts"] - ts) / 1000
                counts[key] += 1
    print(f"{'thread':24} {'phase':56} {'ms/key':>8} {'n':>6}")
    for key, ms in sorted(totals.items(), key=lambda kv: -kv[1]):
        print(f"{key[0]:24} {key[1]:56} {ms / keystrokes:8.2f} {counts[key]:6}")

main()
