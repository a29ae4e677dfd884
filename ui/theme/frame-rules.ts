import { JSDOM } from "jsdom";
import postcss, { type ChildNode, type Container, type Rule } from "postcss";

// Pseudo-classes that depend on the pointer, focus or history rather than on the markup, and
// pseudo-elements, which belong to an element that matches without them. Either may come to apply
// to an element of the document while it is on screen, so a selector counts as matching when it
// does with them read as "any element".
const kDynamic =
  /::?(?:before|after|first-line|first-letter|placeholder|selection|marker|backdrop|-webkit-[\w-]+)(?:\([^()]*\))?|:(?:hover|active|focus|focus-visible|focus-within|visited|link|any-link|target)\b/g;

// A dynamic pseudo-class inside :not() turns "any element" into "no element": such a selector is
// kept without asking.
const kNegatedDynamic =
  /:not\([^()]*:(?:hover|active|focus|focus-visible|focus-within|visited|target)/;

function canMatch(selector: string, documents: readonly Document[]): boolean {
  if (kNegatedDynamic.test(selector)) return true;
  const plain = selector.replace(kDynamic, ":is(*)");
  try {
    return documents.some(
      (d) => d.documentElement.matches(plain) || d.querySelector(plain) !== null,
    );
  } catch {
    // A selector the matcher does not know (a vendor pseudo-class): kept, as it may match.
    return true;
  }
}

// At-rules that group style rules and apply them under a condition: their rules are sifted like
// the sheet's own, and they go when none is left.
const kGrouping = new Set(["media", "supports", "layer", "container", "scope", "document"]);

function sift(container: Container, documents: readonly Document[]): void {
  for (const node of [...(container.nodes ?? [])] as ChildNode[]) {
    if (node.type === "rule") {
      // Kept whole or not at all: the web view drops a whole rule for one selector it does not
      // know, so a trimmed list could apply what the sheet never did.
      const rule = node as Rule;
      if (!rule.selectors.some((s) => canMatch(s, documents))) rule.remove();
    } else if (node.type === "atrule" && kGrouping.has(node.name.toLowerCase()) && node.nodes) {
      sift(node, documents);
      if (node.nodes.length === 0) node.remove();
    }
    // Everything else stays: font faces, keyframes, custom property registrations, imports.
  }
}

// The rules of `css` that can apply to the document `html`, with the root carrying any of
// `rootThemes` as its theme (the stored theme is put on it before the first frame): each style
// rule with a selector that matches one of the document's elements, at-rules other than
// conditional groups whole. Rules keep their order and spelling, so the result styles the
// document exactly as the whole sheet does.
export function rulesForDocument(css: string, html: string, rootThemes: readonly string[]): string {
  const documents = rootThemes.map((theme) => {
    const { document } = new JSDOM(html).window;
    document.documentElement.setAttribute("data-theme", theme);
    return document;
  });
  const sheet = postcss.parse(css);
  sift(sheet, documents);
  return sheet.toString();
}
