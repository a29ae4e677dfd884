#!/usr/bin/env node
// A loopback stand-in for Data Dragon, Riot's static-data service: the version list, the champion
// list and details, and generated pictures for icons and splash art. It stands in for the community
// asset mirror's champion voice lines too (a short generated tone), so one address serves both.
// Plain HTTP on 127.0.0.1 only. Used in-process by the end-to-end harness (startDdragonStub) and as
// a program by the run command.
import { mkdirSync, renameSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { dirname } from "node:path";
import { fileURLToPath } from "node:url";

import { champions } from "./champions.mjs";
import { oggFlac, toneSamples } from "./ogg-tone.mjs";
import { tilePng } from "./png.mjs";

export const kDefaultVersions = ["15.24.1", "15.23.1", "lolpatch_3.7"];

const kByLowerId = new Map(
  champions.map(([key, name, id]) => [id.toLowerCase(), { key, name, id }]),
);

function championList(version) {
  const data = {};
  for (const [key, name, id] of champions) {
    data[id] = {
      version,
      id,
      key: String(key),
      name,
      title: `the ${name} of the stand-in`,
      image: {
        full: `${id}.png`,
        sprite: "champion0.png",
        group: "champion",
        x: 0,
        y: 0,
        w: 48,
        h: 48,
      },
      tags: ["Fighter"],
      partype: "Mana",
    };
  }
  return { type: "champion", format: "standAloneComplex", version, data };
}

function championDetails(version, champion) {
  const { id, key, name } = champion;
  const spell = (slot) => ({
    id: `${id}${slot}`,
    name: `${name} ${slot}`,
    description: `The ${slot} ability of ${name}.`,
    image: { full: `${id}${slot}.png`, group: "spell" },
  });
  return {
    type: "champion",
    format: "standAloneComplex",
    version,
    data: {
      [id]: {
        id,
        key: String(key),
        name,
        title: `the ${name} of the stand-in`,
        image: { full: `${id}.png`, group: "champion" },
        skins: [{ id: `${key}000`, num: 0, name: "default", chromas: false }],
        allytips: [`Play ${name} beside your team.`, `${name} is strongest after level 6.`],
        enemytips: [`Keep away from ${name} early.`],
        passive: {
          name: `${name} Passive`,
          description: "",
          image: { full: `${id}_P.png`, group: "passive" },
        },
        spells: ["Q", "W", "E", "R"].map(spell),
      },
    },
  };
}

const kArtSize = { splash: { width: 480, height: 284 }, loading: { width: 154, height: 280 } };

// The voice lines the picker plays when a champion is chosen for a ban or the first pick; a lower
// tone for a ban. Both of the mirror's places for a line are served.
const kVoiceTones = { ban: 440, firstpick: 660 };
const kVoiceKind = "(ban|firstpick)";

const kVersion = "([^/]+)";
const kRoutes = [
  [/^\/api\/versions\.json$/, (stub) => json(stub.versions)],
  [new RegExp(`^/cdn/${kVersion}/data/en_US/champion\\.json$`), (_s, [v]) => json(championList(v))],
  [
    new RegExp(`^/cdn/${kVersion}/data/en_US/champion/([^/]+)\\.json$`),
    (_s, [v, id]) => withChampion(id, (c) => json(championDetails(v, c))),
  ],
  [
    new RegExp(`^/cdn/${kVersion}/img/champion/([^/]+)\\.png$`),
    (_s, [, id]) =>
      withChampion(id, (c) => png({ width: 120, height: 120, seed: c.id, label: c.id[0] })),
  ],
  [
    new RegExp(`^/cdn/${kVersion}/img/profileicon/(\\d+)\\.png$`),
    (_s, [, id]) => png({ width: 128, height: 128, seed: `icon${id}`, label: id.slice(-3) }),
  ],
  [
    new RegExp(`^/cdn/${kVersion}/img/(spell|passive)/([A-Za-z0-9_]+)\\.png$`),
    (_s, [, , file]) => png({ width: 64, height: 64, seed: file, label: file.slice(-1) }),
  ],
  [
    /^\/cdn\/img\/champion\/(splash|loading)\/([^/_]+)_(\d+)\.jpg$/,
    // The bytes are a PNG under the .jpg name and declared as such; browsers draw images by their
    // content, and encoding a JPEG is not worth it for a stand-in.
    (_s, [kind, id, skin]) =>
      withChampion(id, (c) => png({ ...kArtSize[kind], seed: `${c.id}${skin}`, label: c.id[0] })),
  ],
  [
    new RegExp(
      `^/latest/plugins/rcp-be-lol-game-data/global/default/v1/champion-vo/([^/]+)/${kVoiceKind}\\.ogg$`,
    ),
    (_s, [id, kind]) => withChampion(id, () => voiceLine(kind)),
  ],
  [
    new RegExp(`^/latest/game/assets/characters/([^/]+)/dialog/([^/]+)_${kVoiceKind}\\.ogg$`),
    (_s, [id, file, kind]) =>
      id.toLowerCase() === file.toLowerCase()
        ? withChampion(id, () => voiceLine(kind))
        : notFound(),
  ],
];

const kPictureCache = new Map();

function json(value) {
  return {
    status: 200,
    type: "application/json; charset=utf-8",
    body: Buffer.from(JSON.stringify(value)),
  };
}

function png(options) {
  const cacheKey = JSON.stringify(options);
  let body = kPictureCache.get(cacheKey);
  if (!body) {
    body = tilePng(options);
    kPictureCache.set(cacheKey, body);
  }
  return { status: 200, type: "image/png", body };
}

const kVoiceCache = new Map();

function voiceLine(kind) {
  let body = kVoiceCache.get(kind);
  if (!body) {
    body = oggFlac(toneSamples(kVoiceTones[kind], 0.35));
    kVoiceCache.set(kind, body);
  }
  return { status: 200, type: "audio/ogg", body };
}

function notFound() {
  return {
    status: 404,
    type: "text/plain; charset=utf-8",
    body: Buffer.from("Not Found"),
  };
}

// The real service's file names are case-sensitive, but the art cache asks for `FiddleSticks`
// where the list says `Fiddlesticks`; every casing of a known id is served, nothing else.
function withChampion(id, answer) {
  const champion = kByLowerId.get(id.toLowerCase());
  return champion ? answer(champion) : notFound();
}

function route(stub, path) {
  for (const [pattern, answer] of kRoutes) {
    const match = pattern.exec(path);
    if (!match) continue;
    let parts;
    try {
      parts = match.slice(1).map(decodeURIComponent);
    } catch {
      // A malformed escape ("%E0%A4%A") is the asker's mistake, never a crash of the stand-in.
      return { status: 400, type: "text/plain; charset=utf-8", body: Buffer.from("Bad Request") };
    }
    return answer(stub, parts);
  }
  return notFound();
}

function readBody(req) {
  return new Promise((resolve, reject) => {
    const parts = [];
    req.on("data", (part) => parts.push(part));
    req.on("end", () => resolve(Buffer.concat(parts).toString("utf8")));
    req.on("error", reject);
  });
}

const delay = (ms) =>
  ms > 0 ? new Promise((resolve) => setTimeout(resolve, ms)) : Promise.resolve();

// Starts the stand-in. `versions` is what api/versions.json answers, `delayMs` delays every answer.
// Resolves to the handle once it listens.
export async function startDdragonStub({
  port = 0,
  versions = kDefaultVersions,
  delayMs = 0,
} = {}) {
  const started = performance.now();
  const state = { versions: [...versions], delayMs, faults: [], log: [] };
  const sockets = new Set();

  const control = async (req, res, path) => {
    const send = (status, value) => {
      res.writeHead(status, {
        "Content-Type": "application/json; charset=utf-8",
        "Cache-Control": "no-store",
      });
      res.end(value === undefined ? "" : JSON.stringify(value));
    };
    let body = null;
    try {
      const text = await readBody(req);
      body = text ? JSON.parse(text) : null;
    } catch {
      return send(400, { error: "body is not JSON" });
    }
    const key = `${req.method} ${path}`;
    if (key === "GET /_stub/requests") return send(200, handle.requests());
    if (key === "DELETE /_stub/requests") return send(204, handle.clearRequests());
    if (key === "PUT /_stub/versions" && Array.isArray(body))
      return send(204, handle.setVersions(body));
    if (key === "PUT /_stub/delay" && Number.isFinite(body?.delay_ms))
      return send(204, handle.setDelay(body.delay_ms));
    if (key === "POST /_stub/faults" && typeof body?.path_prefix === "string") {
      return send(
        204,
        handle.addFault({
          pathPrefix: body.path_prefix,
          status: body.status,
          delayMs: body.delay_ms,
          drop: body.drop,
          count: body.count,
        }),
      );
    }
    if (key === "POST /_stub/reset") return send(204, handle.reset());
    return send(404, { error: `no control ${key}` });
  };

  const server = createServer(async (req, res) => {
    const url = new URL(req.url ?? "/", "http://127.0.0.1");
    const path = url.pathname;
    if (path.startsWith("/_stub/")) return control(req, res, path);

    state.log.push({
      t_ms: Math.round(performance.now() - started),
      method: req.method,
      path: url.pathname + url.search,
    });
    const cors = {
      "Access-Control-Allow-Origin": "*",
      "Access-Control-Allow-Headers": "*",
    };
    if (req.method === "OPTIONS") {
      res.writeHead(204, cors);
      return res.end();
    }
    const at = state.faults.findIndex((f) => f.remaining > 0 && path.startsWith(f.pathPrefix));
    const fault = at >= 0 ? state.faults[at] : null;
    if (fault && --fault.remaining === 0) state.faults.splice(at, 1);

    await delay(fault ? fault.delayMs : state.delayMs);
    if (fault?.drop) return req.socket.destroy();
    let answer =
      req.method === "GET" || req.method === "HEAD"
        ? route(state, path)
        : {
            status: 405,
            type: "text/plain; charset=utf-8",
            body: Buffer.from("Method Not Allowed"),
          };
    if (fault && fault.status !== 0) {
      answer = {
        status: fault.status,
        type: "text/plain; charset=utf-8",
        body: Buffer.from(`fault ${fault.status}`),
      };
    }
    res.writeHead(answer.status, {
      ...cors,
      "Content-Type": answer.type,
      "Content-Length": answer.body.length,
      // Every read reaches the stand-in, so its log shows what the program and the page asked for.
      "Cache-Control": "no-store",
    });
    res.end(req.method === "HEAD" ? undefined : answer.body);
  });
  server.on("connection", (socket) => {
    sockets.add(socket);
    socket.on("close", () => sockets.delete(socket));
  });

  await new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, "127.0.0.1", resolve);
  });
  const bound = server.address().port;

  const handle = {
    port: bound,
    url: `http://127.0.0.1:${bound}`,
    // Every request outside /_stub/ in order: { t_ms, method, path } (path with query).
    requests: () => state.log.map((entry) => ({ ...entry })),
    clearRequests: () => void (state.log = []),
    setVersions: (list) => void (state.versions = [...list]),
    setDelay: (ms) => void (state.delayMs = Math.max(0, Number(ms) || 0)),
    // The next `count` requests whose path starts with `pathPrefix`: answered with `status`
    // (0 = the normal answer) after `delayMs`, or the connection closed unanswered with `drop`.
    addFault: ({ pathPrefix, status = 500, delayMs: faultDelay = 0, drop = false, count = 1 }) =>
      void state.faults.push({
        pathPrefix,
        status,
        delayMs: faultDelay,
        drop,
        remaining: count,
      }),
    reset: () => {
      state.versions = [...versions];
      state.delayMs = delayMs;
      state.faults = [];
      state.log = [];
    },
    close: () =>
      new Promise((resolve) => {
        for (const socket of sockets) socket.destroy();
        server.close(() => resolve());
      }),
  };
  return handle;
}

function parseArguments(argv) {
  const options = {};
  for (let i = 0; i < argv.length; i++) {
    const [flag, value] = [argv[i], argv[i + 1]];
    if (value === undefined) throw new Error(`${flag} needs a value`);
    if (flag === "--port") options.port = Number(value);
    else if (flag === "--port-file") options.portFile = value;
    else if (flag === "--delay-ms") options.delayMs = Number(value);
    else if (flag === "--versions") options.versions = value.split(",").filter(Boolean);
    else throw new Error(`unknown option ${flag}`);
    i++;
  }
  if (
    options.port !== undefined &&
    !(Number.isInteger(options.port) && options.port >= 0 && options.port < 65536)
  ) {
    throw new Error("--port must be a port number");
  }
  if (options.delayMs !== undefined && !(options.delayMs >= 0))
    throw new Error("--delay-ms must be 0 or more");
  return options;
}

async function main() {
  let options;
  try {
    options = parseArguments(process.argv.slice(2));
  } catch (error) {
    console.error(`ddragon-stub: ${error.message}`);
    console.error(
      "usage: ddragon-stub.mjs [--port P] [--port-file FILE] [--delay-ms N] [--versions A,B,...]",
    );
    process.exit(2);
  }
  const stub = await startDdragonStub(options);
  if (options.portFile) {
    // Written whole under another name and renamed, so a reader never sees half of it.
    mkdirSync(dirname(options.portFile), { recursive: true });
    writeFileSync(`${options.portFile}.tmp`, String(stub.port));
    renameSync(`${options.portFile}.tmp`, options.portFile);
  }
  console.log(`ddragon-stub listening on ${stub.url}`);
  const stop = () => stub.close().then(() => process.exit(0));
  process.on("SIGTERM", stop);
  process.on("SIGINT", stop);
}

if (process.argv[1] && fileURLToPath(import.meta.url) === process.argv[1]) {
  await main();
}
