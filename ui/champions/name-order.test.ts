import { describe, expect, it } from "vitest";

import { nameOrder } from "./name-order";
import { kBuiltInChampionNames } from "./names";

// Printable ASCII strings from a fixed seed, short enough that shared prefixes, case-only
// differences and punctuation against letters come up often.
function randomAscii(count: number): string[] {
  const alphabet = " _-,;:!?.'\"()[]{}@*/\\&#%`^+<=>|~$09aAbBkKsSzZ";
  let seed = 12345;
  const next = () => (seed = (seed * 1103515245 + 12345) % 2 ** 31);
  return Array.from({ length: count }, () =>
    Array.from({ length: 1 + (next() % 5) }, () => alphabet[next() % alphabet.length]).join(""),
  );
}

const kTricky = [
  "Aatrox",
  "Zyra",
  "aatrox",
  "AAtrox",
  "Chogath",
  "Cho'Gath",
  "Dr. Mundo",
  "Draven",
  "LeBlanc",
  "Lee Sin",
  "Leblanc",
  "Nunu & Willump",
  "Nunu",
  "Hecarim",
  "Illaoi",
  "Irelia",
  "Renata Glasc",
  "Renée",
  "Ñunu",
  "Wukong",
  "Vi",
  "Cassiopeia",
  "Chogath",
];

const sign = (n: number) => Math.sign(n);

function disagreements(locale: string, pool: readonly string[]): string[] {
  const order = nameOrder(locale);
  const found: string[] = [];
  for (const a of pool) {
    for (const b of pool) {
      if (sign(order(a, b)) !== sign(a.localeCompare(b, locale))) found.push(`${a} | ${b}`);
    }
  }
  return found;
}

describe("champion name order", () => {
  const pool = [...new Set([...kBuiltInChampionNames, ...kTricky, ...randomAscii(300)])];

  it.each(["en-US", "en-GB", "de-DE", "fr-CA", "es", "it", "pt-BR", "nl", "da", "tr", "cs", "lt"])(
    "is the locale's own order in %s",
    (locale) => {
      expect(disagreements(locale, pool)).toEqual([]);
    },
  );

  // The pool above shows these locales' own rules, so agreeing with them is no accident.
  it.each([
    ["da", "Zyra", "Aatrox"],
    ["cs", "Hecarim", "Chogath"],
    ["en-US", "Aatrox", "Zyra"],
  ])("in %s puts %s before %s", (locale, first, second) => {
    expect(nameOrder(locale)(first, second)).toBeLessThan(0);
  });

  it("asks the locale when the tag carries an extension", () => {
    // Phone-book German sorts umlauts as two letters; only the collator knows that.
    expect(disagreements("de-u-co-phonebk", ["Muller", "Müller", "Mueller", "Mz"])).toEqual([]);
  });
});
