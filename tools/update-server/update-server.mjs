#!/usr/bin/env node
// A loopback update host for the self-updater: it serves a manifest (/latest.json) and a package
// signed with Debian's minisign, so the program's check, download and signature check run against
// the real formats. Plain HTTP on 127.0.0.1 only.
//
//   update-server.mjs --dir DIR [--version V] [--port P] [--port-file FILE]
//                     [--windows-installer FILE]
//
// At start it makes a key pair without a password in DIR (kept when already there), and writes
// DIR/settings.json with update_manifest_url and updater_public_key for the program's settings
// file. --version (default 1.0.69) is the version offered. With --windows-installer the manifest
// also has a windows-x86_64 entry: that file, signed as the offer says.
//
// Test endpoints (not part of a real host): POST /test/offer {version, package} where package is
// "signed" (the default), "tampered" (bytes changed after signing), "stranger" (signed by another
// key) or "truncated" (the line drops half way); GET /test/downloads (how many package downloads
// were served).
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { join } from "node:path";

const kMaxBody = 16 * 1024;

function parseArgs(argv) {
  const options = { version: "1.0.69", port: 0 };
  for (let i = 0; i < argv.length; i++) {
    const value = argv[i + 1];
    switch (argv[i]) {
      case "--dir":
        options.dir = value;
        break;
      case "--version":
        options.version = value;
        break;
      case "--port":
        options.port = Number(value);
        break;
      case "--port-file":
        options.portFile = value;
        break;
      case "--windows-installer":
        options.windowsInstaller = value;
        break;
      default:
        throw new Error(`unknown option ${argv[i]}`);
    }
    i++;
  }
  if (!options.dir) throw new Error("--dir is required");
  return options;
}

function minisign(args) {
  execFileSync("minisign", args, { stdio: ["ignore", "ignore", "pipe"] });
}

function keyPair(dir, name) {
  const pub = join(dir, `${name}.pub`);
  const key = join(dir, `${name}.key`);
  if (!existsSync(pub) || !existsSync(key))
    minisign(["-G", "-W", "-f", "-p", pub, "-s", key]);
  return { pub, key };
}

// The package's bytes and its signature file's text, by the key at `keyFile`.
function signedPackage(dir, version, keyFile) {
  const bytes = Buffer.from(
    `!<arch>\nbrisvane ${version} stand-in package\n${"p".repeat(8192)}`,
  );
  return signedFile(
    join(dir, `brisvane_${version}.deb`),
    bytes,
    version,
    keyFile,
  );
}

const windowsName = (version) => `Brisvane_${version}_x64-setup.exe`;

// `bytes` written to `file` and signed there.
function signedFile(file, bytes, version, keyFile) {
  writeFileSync(file, bytes);
  minisign([
    "-S",
    "-s",
    keyFile,
    "-m",
    file,
    "-x",
    `${file}.minisig`,
    "-t",
    `brisvane ${version}`,
  ]);
  return { bytes, signature: readFileSync(`${file}.minisig`, "utf8") };
}

function send(res, status, type, body) {
  res.writeHead(status, {
    "Content-Type": type,
    "Content-Length": Buffer.byteLength(body),
  });
  res.end(body);
}

function readJson(req) {
  return new Promise((resolve, reject) => {
    let text = "";
    req.on("data", (chunk) => {
      text += chunk;
      if (text.length > kMaxBody) reject(new Error("body too large"));
    });
    req.on("end", () => {
      try {
        resolve(text ? JSON.parse(text) : {});
      } catch (error) {
        reject(error);
      }
    });
  });
}

const options = parseArgs(process.argv.slice(2));
const release = keyPair(options.dir, "release");
const stranger = keyPair(options.dir, "stranger");
let offer = null;
let downloads = 0;
let port = 0;

function makeOffer(version, kind) {
  const key = kind === "stranger" ? stranger.key : release.key;
  const { bytes, signature } = signedPackage(options.dir, version, key);
  const served = Buffer.from(bytes);
  if (kind === "tampered") served[20] ^= 0xff;
  offer = { version, kind, bytes: served, signature, windows: null };
  if (options.windowsInstaller) {
    const installer = signedFile(
      join(options.dir, windowsName(version)),
      readFileSync(options.windowsInstaller),
      version,
      key,
    );
    const servedInstaller = Buffer.from(installer.bytes);
    if (kind === "tampered")
      servedInstaller[servedInstaller.length >> 1] ^= 0xff;
    offer.windows = { bytes: servedInstaller, signature: installer.signature };
  }
}

// A package download, cut half way when the offer says so.
function servePackage(res, bytes, type) {
  downloads++;
  if (offer.kind === "truncated") {
    res.writeHead(200, { "Content-Length": bytes.length });
    res.write(bytes.subarray(0, bytes.length / 2));
    return res.destroy();
  }
  return send(res, 200, type, bytes);
}

function manifest() {
  const name = `brisvane_${offer.version}.deb`;
  const entry = {
    url: `http://127.0.0.1:${port}/files/${name}`,
    signature: Buffer.from(offer.signature).toString("base64"),
  };
  const platforms = { "linux-x86_64": entry, "linux-aarch64": entry };
  if (offer.windows) {
    platforms["windows-x86_64"] = {
      url: `http://127.0.0.1:${port}/files/${windowsName(offer.version)}`,
      signature: Buffer.from(offer.windows.signature).toString("base64"),
    };
  }
  return JSON.stringify({
    version: offer.version,
    notes: `Brisvane ${offer.version} brings faster champion icons.`,
    pub_date: "2026-12-18T12:00:00Z",
    platforms,
  });
}

const kinds = new Set(["signed", "tampered", "stranger", "truncated"]);

const server = createServer(async (req, res) => {
  try {
    const path = new URL(req.url, "http://127.0.0.1").pathname;
    if (req.method === "GET" && path === "/latest.json") {
      return send(res, 200, "application/json", manifest());
    }
    if (
      req.method === "GET" &&
      path === `/files/brisvane_${offer.version}.deb`
    ) {
      return servePackage(
        res,
        offer.bytes,
        "application/vnd.debian.binary-package",
      );
    }
    if (
      req.method === "GET" &&
      offer.windows &&
      path === `/files/${windowsName(offer.version)}`
    ) {
      return servePackage(res, offer.windows.bytes, "application/octet-stream");
    }
    if (req.method === "POST" && path === "/test/offer") {
      const body = await readJson(req);
      const kind = body.package ?? "signed";
      if (typeof body.version !== "string" || !kinds.has(kind)) {
        return send(
          res,
          400,
          "text/plain",
          "version (text) and package (signed, tampered, stranger, truncated)",
        );
      }
      makeOffer(body.version, kind);
      return send(res, 200, "application/json", JSON.stringify({ ok: true }));
    }
    if (req.method === "GET" && path === "/test/downloads") {
      return send(res, 200, "application/json", JSON.stringify({ downloads }));
    }
    send(res, 404, "text/plain", "not found");
  } catch (error) {
    send(res, 500, "text/plain", String(error));
  }
});

makeOffer(options.version, "signed");
server.listen(options.port, "127.0.0.1", () => {
  port = server.address().port;
  const settings = {
    update_manifest_url: `http://127.0.0.1:${port}/latest.json`,
    updater_public_key: readFileSync(release.pub).toString("base64"),
  };
  writeFileSync(
    join(options.dir, "settings.json"),
    JSON.stringify(settings, null, 2) + "\n",
  );
  if (options.portFile) writeFileSync(options.portFile, String(port));
  console.log(
    `update-server: on http://127.0.0.1:${port}, offering ${options.version}`,
  );
});
for (const signal of ["SIGINT", "SIGTERM"])
  process.on(signal, () => server.close(() => process.exit(0)));
