// The locale's text order for champion names, without the locale's collator where it is not
// needed. The web view builds that collator (ICU's collation code and tables, about 1.5 MB of
// the web process) on the first localeCompare and keeps it for good; the page sorts names at
// start-up, so an idle window would carry it from then on. Names are nearly always printable
// ASCII, and in the locales below ASCII text sorts exactly by the default (root) order, which a
// small table gives. Any other text, or any other locale, goes to localeCompare.

// Printable ASCII in the root order: spaces and punctuation, symbols, digits, then letters, each
// lowercase letter beside its capital.
const kRootOrder =
  " _-,;:!?.'\"()[]{}@*/\\&#%`^+<=>|~$0123456789aAbBcCdDeEfFgGhHiIjJkKlLmMnNoOpPqQrRsStTuUvVwWxXyYzZ";

// Languages whose default order leaves ASCII text as the root order has it.
const kRootOrderLanguages = new Set(["en", "de", "fr", "es", "it", "pt", "nl"]);

// Per character code: its weight at the first level (a letter and its capital share one) and at
// the last (case: lowercase first). 0: not in the table.
const kPrimary = new Uint8Array(128);
const kCase = new Uint8Array(128);
{
  let weight = 0;
  for (const ch of kRootOrder) {
    const lower = ch.toLowerCase();
    const isCapital = ch !== lower;
    if (!isCapital) weight++;
    kPrimary[ch.charCodeAt(0)] = weight;
    kCase[ch.charCodeAt(0)] = isCapital ? 2 : 1;
  }
}

const isPrintableAscii = (text: string) => /^[\x20-\x7e]*$/.test(text);

// As the collator does: the letters first, regardless of case, along the whole text; only when
// those are equal, the case of each letter in turn.
function compareRootAscii(a: string, b: string): number {
  const n = Math.min(a.length, b.length);
  for (let i = 0; i < n; i++) {
    const d = kPrimary[a.charCodeAt(i)]! - kPrimary[b.charCodeAt(i)]!;
    if (d !== 0) return d < 0 ? -1 : 1;
  }
  if (a.length !== b.length) return a.length < b.length ? -1 : 1;
  for (let i = 0; i < n; i++) {
    const d = kCase[a.charCodeAt(i)]! - kCase[b.charCodeAt(i)]!;
    if (d !== 0) return d < 0 ? -1 : 1;
  }
  return 0;
}

// A BCP 47 tag's language, when the tag asks for nothing that could change the order (no
// extension such as -u-co-phonebk).
function plainLanguage(locale: string): string | null {
  const tag = locale.toLowerCase();
  if (/-[a-z0-9]-/.test(`${tag}-`)) return null;
  return tag.split("-")[0] ?? null;
}

// localeCompare in `locale` (the page's own when undefined), for champion names.
export function nameOrder(locale: string | undefined): (a: string, b: string) => number {
  const language = locale === undefined ? null : plainLanguage(locale);
  const byLocale = (a: string, b: string) => a.localeCompare(b, locale);
  if (language === null || !kRootOrderLanguages.has(language)) return byLocale;
  return (a, b) =>
    isPrintableAscii(a) && isPrintableAscii(b) ? compareRootAscii(a, b) : byLocale(a, b);
}

// The page's own order for champion names, shared by every list that sorts them.
export const compareChampionNames = nameOrder(globalThis.navigator?.language);
