#!/usr/bin/env node
// A loopback stand-in for the maker's companion service, beside the identity and document store
// emulators: e-mail verification codes (mailed into a mailbox file and a test endpoint instead of
// real mail), the Google authorization page and code exchange (its ID tokens are unsigned, which
// the identity emulator accepts), and smart-ban events. Plain HTTP on 127.0.0.1 only.
//
//   companion-sim.mjs --cloud SETTINGS_JSON [--port P] [--port-file FILE] [--mailbox FILE]
//                     [--code-ttl-seconds N]
//
// SETTINGS_JSON is the emulators' settings.json (identity_base_url, web_api_key,
// docstore_base_url, project_id). The log names who was mailed, never a code or a token.
//
// Test endpoints (not part of the service): GET /test/mailbox?email=E (the last code mailed to E),
// POST /test/google-code {email} (an authorization code as the consent page would give),
// GET /test/smart-bans (every stored event), POST /test/mode {mode, delayMs} where mode is
// "normal", "slow" (answer after delayMs), "json500" (500 with a JSON body) or "html502" (502 with
// an HTML page), and POST /test/expire-codes (every pending code runs out now).
import { randomInt, randomBytes } from "node:crypto";
import { appendFileSync, readFileSync, renameSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { dirname } from "node:path";
import { fileURLToPath } from "node:url";

const kMaxBody = 64 * 1024;
const kMaxAttempts = 5;

function json(res, status, body) {
  const text = JSON.stringify(body);
  res.writeHead(status, {
    "Content-Type": "application/json",
    "Content-Length": Buffer.byteLength(text),
  });
  res.end(text);
}

function html(res, status, body) {
  res.writeHead(status, { "Content-Type": "text/html; charset=utf-8" });
  res.end(body);
}

function escapeHtml(text) {
  return String(text).replace(
    /[&<>"']/g,
    (c) => ({ "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&#39;" })[c],
  );
}

function base64url(value) {
  return Buffer.from(JSON.stringify(value)).toString("base64url");
}

// An unsigned JWT ("alg": "none") shaped like a Google ID token.
function googleIdToken(email, clientId) {
  const now = Math.floor(Date.now() / 1000);
  const sub = Buffer.from(email.toLowerCase()).toString("hex").slice(0, 40);
  return `${base64url({ alg: "none", typ: "JWT" })}.${base64url({
    iss: "https://accounts.google.com",
    aud: clientId || "companion-sim",
    sub,
    email,
    email_verified: true,
    iat: now,
    exp: now + 3600,
  })}.`;
}

async function readBody(req) {
  const chunks = [];
  let size = 0;
  for await (const chunk of req) {
    size += chunk.length;
    if (size > kMaxBody) throw new Error("body too large");
    chunks.push(chunk);
  }
  return Buffer.concat(chunks).toString("utf8");
}

export function startCompanionSim({ cloud, port = 0, mailbox = null, codeTtlSeconds = 600, log }) {
  const say = log ?? ((line) => console.log(`companion-sim: ${line}`));
  const pending = new Map(); // uid -> {code, email, expires, attempts}
  const lastMail = new Map(); // email -> code
  const googleCodes = new Map(); // code -> {email, redirectUri, clientId}
  const smartBans = [];
  let mode = { mode: "normal", delayMs: 0 };

  // The account behind an ID token, as the identity emulator knows it; null when it is not valid.
  async function lookup(idToken) {
    if (typeof idToken !== "string" || idToken === "") return null;
    const url = `${cloud.identity_base_url}/v1/accounts:lookup?key=${encodeURIComponent(cloud.web_api_key)}`;
    const answer = await fetch(url, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ idToken }),
    });
    if (!answer.ok) return null;
    const user = (await answer.json()).users?.[0];
    return user?.localId ? { uid: user.localId, email: user.email ?? "" } : null;
  }

  // The service's own write: past the access rules, as the hosted service's administrator.
  async function markVerified(uid) {
    const path = `users/${encodeURIComponent(uid)}`;
    const url =
      `${cloud.docstore_base_url}/v1/projects/${cloud.project_id}/databases/(default)/documents/` +
      `${path}?updateMask.fieldPaths=email_verified`;
    const answer = await fetch(url, {
      method: "PATCH",
      headers: { "Content-Type": "application/json", Authorization: "Bearer owner" },
      body: JSON.stringify({ fields: { email_verified: { booleanValue: true } } }),
    });
    return answer.ok;
  }

  function mail(email, code) {
    lastMail.set(email, code);
    if (mailbox) {
      appendFileSync(mailbox, `To: ${email}\nYour Brisvane verification code is ${code}.\n\n`);
    }
    say(`mailed a verification code to ${email}${mailbox ? ` (mailbox: ${mailbox})` : ""}`);
  }

  async function requestCode(body) {
    const account = await lookup(body.idToken);
    if (!account) return [401, { success: false, message: "Your session has expired. Sign in again." }];
    if (!account.email) return [400, { success: false, message: "This account has no email address." }];
    const code = String(randomInt(0, 1_000_000)).padStart(6, "0");
    pending.set(account.uid, {
      code,
      email: account.email,
      expires: Date.now() + codeTtlSeconds * 1000,
      attempts: 0,
    });
    mail(account.email, code);
    return [200, { success: true, message: "Verification code sent.", email: account.email }];
  }

  async function confirmCode(body) {
    const account = await lookup(body.idToken);
    if (!account) return [401, { success: false, verified: false, message: "Your session has expired. Sign in again." }];
    const entry = pending.get(account.uid);
    if (!entry) return [400, { success: false, verified: false, message: "Request a verification code first." }];
    if (Date.now() >= entry.expires) {
      pending.delete(account.uid);
      return [410, { success: false, verified: false, message: "This code has expired. Request a new one." }];
    }
    if (typeof body.code !== "string" || body.code.trim() !== entry.code) {
      entry.attempts += 1;
      if (entry.attempts >= kMaxAttempts) pending.delete(account.uid);
      return [400, { success: false, verified: false, message: "That code is not correct." }];
    }
    if (!(await markVerified(account.uid))) {
      return [500, { success: false, verified: false, message: "Could not save the verification." }];
    }
    pending.delete(account.uid);
    say(`verified the email of ${account.uid}`);
    return [200, { success: true, verified: true, message: "Email verified." }];
  }

  function exchange(body) {
    const entry = googleCodes.get(body.code);
    if (!entry || entry.redirectUri !== body.redirectUri) {
      return [400, { error: "invalid_grant", error_description: "Bad Request" }];
    }
    googleCodes.delete(body.code); // a code is good once
    return [200, { idToken: googleIdToken(entry.email, entry.clientId) }];
  }

  function issueGoogleCode(email, redirectUri, clientId) {
    const code = `4/${randomBytes(18).toString("base64url")}`;
    googleCodes.set(code, { email, redirectUri, clientId });
    return code;
  }

  async function smartBanEvent(body, authorization) {
    for (const key of ["uid", "anonymousId", "eventType"]) {
      if (typeof body[key] !== "string") return [400, { success: false, message: `${key} is required.` }];
    }
    if (typeof body.analyticsEnabled !== "boolean") {
      return [400, { success: false, message: "analyticsEnabled is required." }];
    }
    let verifiedUid = null;
    if (authorization) {
      const account = await lookup(authorization.replace(/^Bearer /, ""));
      if (!account) return [401, { success: false, message: "Invalid ID token." }];
      verifiedUid = account.uid;
    }
    const id = smartBans.length + 1;
    smartBans.push({ id, ...body, verifiedUid, receivedAt: new Date().toISOString() });
    return [200, { success: true, id }];
  }

  function consentPage(query) {
    const fields = ["client_id", "redirect_uri", "state", "scope"]
      .map((k) => `<input type="hidden" name="${k}" value="${escapeHtml(query.get(k) ?? "")}">`)
      .join("");
    return `<!doctype html><html><head><meta charset="utf-8"><title>Sign in (stand-in)</title></head>
<body><h1>Sign in with Google (loopback stand-in)</h1>
<form method="get" action="/o/oauth2/v2/approve">${fields}
<label>Email <input name="email" type="email" value="player@example.com"></label>
<button type="submit">Continue</button> <button type="submit" name="deny" value="1">Cancel</button>
</form></body></html>`;
  }

  function approve(res, query) {
    const redirectUri = query.get("redirect_uri") ?? "";
    let target;
    try {
      target = new URL(redirectUri);
    } catch {
      return html(res, 400, "<p>redirect_uri is not an address.</p>");
    }
    if (target.hostname !== "127.0.0.1") return html(res, 400, "<p>Only loopback redirects.</p>");
    const state = query.get("state");
    if (query.get("deny")) {
      target.search = `error=access_denied${state ? `&state=${encodeURIComponent(state)}` : ""}`;
    } else {
      const code = issueGoogleCode(query.get("email") ?? "", redirectUri, query.get("client_id"));
      target.search =
        `${state ? `state=${encodeURIComponent(state)}&` : ""}code=${encodeURIComponent(code)}` +
        `&scope=email%20profile%20openid`;
    }
    res.writeHead(302, { Location: target.toString() });
    res.end();
  }

  // The switches: how the five operations answer.
  async function misbehave(res) {
    if (mode.mode === "slow") await new Promise((r) => setTimeout(r, mode.delayMs));
    if (mode.mode === "json500") {
      json(res, 500, { success: false, message: "The companion service failed (stand-in)." });
      return true;
    }
    if (mode.mode === "html502") {
      html(res, 502, "<html><head><title>502 Bad Gateway</title></head><body><h1>Bad Gateway</h1></body></html>");
      return true;
    }
    return false;
  }

  const operations = {
    "POST /email-verification/request": requestCode,
    "POST /email-verification/confirm": confirmCode,
    "POST /google-oauth/exchange": exchange,
    "POST /smart-bans/events": (body, req) => smartBanEvent(body, req.headers.authorization),
  };

  async function handle(req, res) {
    const url = new URL(req.url, "http://127.0.0.1");
    const route = `${req.method} ${url.pathname}`;
    if (url.pathname.startsWith("/test/")) return handleTest(route, url, req, res);
    if (route === "GET /o/oauth2/v2/auth") return html(res, 200, consentPage(url.searchParams));
    if (route === "GET /o/oauth2/v2/approve") return approve(res, url.searchParams);
    if (route === "GET /status") {
      if (await misbehave(res)) return;
      return json(res, 200, { status: "ok" });
    }
    const operation = operations[route];
    if (!operation) return json(res, 404, { success: false, message: "Not found." });
    let body;
    try {
      body = JSON.parse(await readBody(req));
    } catch {
      return json(res, 400, { success: false, message: "The body must be a JSON object." });
    }
    if (body === null || typeof body !== "object") {
      return json(res, 400, { success: false, message: "The body must be a JSON object." });
    }
    if (await misbehave(res)) return;
    const [status, answer] = await operation(body, req);
    json(res, status, answer);
  }

  async function handleTest(route, url, req, res) {
    if (route === "GET /test/mailbox") {
      const code = lastMail.get(url.searchParams.get("email") ?? "");
      return code ? json(res, 200, { code }) : json(res, 404, { message: "No mail." });
    }
    if (route === "GET /test/smart-bans") return json(res, 200, { events: smartBans });
    if (route === "POST /test/expire-codes") {
      for (const entry of pending.values()) entry.expires = 0;
      return json(res, 200, {});
    }
    let body;
    try {
      body = JSON.parse(await readBody(req));
    } catch {
      return json(res, 400, { message: "The body must be JSON." });
    }
    if (route === "POST /test/google-code") {
      const redirectUri = body.redirectUri ?? "http://127.0.0.1:9876/oauth/callback";
      return json(res, 200, { code: issueGoogleCode(String(body.email ?? ""), redirectUri, "") });
    }
    if (route === "POST /test/mode") {
      if (!["normal", "slow", "json500", "html502"].includes(body.mode)) {
        return json(res, 400, { message: "Unknown mode." });
      }
      mode = { mode: body.mode, delayMs: Number(body.delayMs ?? 0) };
      say(`mode ${mode.mode}`);
      return json(res, 200, mode);
    }
    return json(res, 404, { message: "Not found." });
  }

  const server = createServer((req, res) => {
    handle(req, res).catch((error) => {
      say(`request failed: ${error.message}`);
      if (!res.headersSent) json(res, 500, { success: false, message: "Stand-in error." });
      else res.end();
    });
  });
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, "127.0.0.1", () => resolve(server));
  });
}

function parseArgs(argv) {
  const options = { port: 0, portFile: null, cloud: null, mailbox: null, codeTtlSeconds: 600 };
  for (let i = 0; i < argv.length; i += 2) {
    const [flag, value] = [argv[i], argv[i + 1]];
    if (value === undefined) throw new Error(`${flag} needs a value`);
    if (flag === "--port") options.port = Number(value);
    else if (flag === "--port-file") options.portFile = value;
    else if (flag === "--cloud") options.cloud = JSON.parse(readFileSync(value, "utf8"));
    else if (flag === "--mailbox") options.mailbox = value;
    else if (flag === "--code-ttl-seconds") options.codeTtlSeconds = Number(value);
    else throw new Error(`unknown option ${flag}`);
  }
  if (!options.cloud) throw new Error("--cloud SETTINGS_JSON is required");
  return options;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  let options;
  try {
    options = parseArgs(process.argv.slice(2));
  } catch (error) {
    console.error(`companion-sim: ${error.message}`);
    process.exit(2);
  }
  const server = await startCompanionSim(options);
  const { port } = server.address();
  if (options.portFile) {
    // Written whole, so whoever waits for the file never reads half a number.
    const temporary = `${dirname(options.portFile)}/.companion-port.tmp`;
    writeFileSync(temporary, `${port}\n`);
    renameSync(temporary, options.portFile);
  }
  console.log(`companion-sim: listening on http://127.0.0.1:${port}`);
  process.on("SIGTERM", () => server.close(() => process.exit(0)));
}
