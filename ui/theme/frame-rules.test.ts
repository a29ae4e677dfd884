import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";

import { JSDOM } from "jsdom";
import { describe, expect, it } from "vitest";

import { staticFrameMarkup } from "../shell/frame/StaticFrame";
import { rulesForDocument } from "./frame-rules";
import { themes } from "./themes";

const kPage = `<!doctype html><html><head></head><body><div id="root">
  <div class="frame"><button class="close" disabled>x</button><span class="name">B</span></div>
</div></body></html>`;

// Each: a rule, and whether the frame's document keeps it.
const kCases: [string, boolean][] = [
  [".frame{display:flex}", true],
  ["#root>.frame .name{color:red}", true],
  [".missing{color:red}", false],
  [".frame .missing,.name{color:red}", true],
  [".close:hover{color:red}", true],
  [".close:hover:not(:disabled){color:red}", false],
  [".close:not(:hover){color:red}", true],
  [".name::before{content:'a'}", true],
  [".missing::after{content:'a'}", false],
  ["::-webkit-scrollbar{width:8px}", true],
  [".name:-webkit-autofill{color:red}", true],
  ['[data-theme="light"] .name{color:red}', true],
  ['[data-theme="other"] .name{color:red}', false],
  ['[data-theme="light"] .missing{color:red}', false],
  ["@media (max-width:600px){.name{color:red}}", true],
  ["@media (max-width:600px){.missing{color:red}}", false],
  ["@supports (display:grid){@media print{.frame{color:red}}}", true],
  ["@font-face{font-family:X;src:local(X)}", true],
  ["@keyframes spin{to{transform:rotate(1turn)}}", true],
];

describe("the rules for the frame's document", () => {
  it.each(kCases)("%s is kept: %s", (rule, kept) => {
    expect(rulesForDocument(rule, kPage, ["dark", "light"])).toBe(kept ? rule : "");
  });

  it("keeps the kept rules' order and spelling and drops the rest from within groups", () => {
    const sheet =
      ".name{color:red}\n.missing{color:blue}\n@media screen{.missing{a:b}.frame{ c : d }}";
    expect(rulesForDocument(sheet, kPage, ["dark"])).toBe(
      ".name{color:red}\n@media screen{.frame{ c : d }}",
    );
  });
});

// The page's own style sheets, in the order of their paths: what matters is that the frame's
// rules are picked from the same sheet they are compared with.
function pageStyleSheets(dir: string): string {
  return readdirSync(dir, { withFileTypes: true })
    .filter((e) => e.name !== "node_modules" && e.name !== "dist")
    .sort((a, b) => a.name.localeCompare(b.name))
    .map((e) => {
      const path = join(dir, e.name);
      if (e.isDirectory()) return pageStyleSheets(path);
      return e.name.endsWith(".css") ? readFileSync(path, "utf8") : "";
    })
    .join("\n");
}

// Every declared property of every element of the static frame's document, as the root carries
// `theme`, styled by `css`.
function frameStyles(css: string, theme: string): string[] {
  const page = `<!doctype html><html data-theme="${theme}"><head><style>${css}</style></head>
    <body><div id="root">${staticFrameMarkup()}</div></body></html>`;
  const { window } = new JSDOM(page);
  return [...window.document.querySelectorAll("*")].map((element) => {
    const style = window.getComputedStyle(element);
    const declared = Array.from({ length: style.length }, (_, i) => style.item(i));
    return declared.map((name) => `${name}: ${style.getPropertyValue(name)}`).join("; ");
  });
}

describe("the static frame with only its own rules", () => {
  const sheet = pageStyleSheets(join(import.meta.dirname, ".."));
  const markup = `<div id="root">${staticFrameMarkup()}</div>`;
  const frameRules = rulesForDocument(
    sheet,
    markup,
    themes.map((t) => t.key),
  );

  it.each(themes.map((t) => t.key))("is styled as by the whole sheet in %s", (theme) => {
    expect(frameRules.length).toBeLessThan(sheet.length / 4);
    expect(frameStyles(frameRules, theme)).toEqual(frameStyles(sheet, theme));
  });

  it("would be told apart without one of the frame's rules", () => {
    const withoutLockup = frameRules.replace(/\.lockup-name\s*\{[^}]*\}/, "");
    expect(withoutLockup).not.toBe(frameRules);
    expect(frameStyles(withoutLockup, "dark-gold")).not.toEqual(frameStyles(sheet, "dark-gold"));
  });
});
