// The Data Dragon key of a champion name: the word used in its image and data paths.

// Names whose key cannot be derived by dropping punctuation.
const kFixedKeys: Readonly<Record<string, string>> = {
  "Bel'Veth": "Belveth",
  "Cho'Gath": "Chogath",
  "Kai'Sa": "Kaisa",
  "Kha'Zix": "Khazix",
  LeBlanc: "Leblanc",
  "Nunu & Willump": "Nunu",
  "Renata Glasc": "Renata",
  "Vel'Koz": "Velkoz",
  Wukong: "MonkeyKing",
};

// The key from the name alone (fixed table, else the name without apostrophes, spaces and full
// stops). Icons in slots and chips, champion details and voice lines use this.
export function iconKey(name: string): string {
  return Object.hasOwn(kFixedKeys, name) ? kFixedKeys[name]! : name.replace(/['. ]/g, "");
}

// The key Data Dragon's own list gave for the name when known, else `iconKey`. The champion
// grid uses this.
export function championKey(name: string, keys: Readonly<Record<string, string>>): string {
  const known = Object.hasOwn(keys, name) ? keys[name] : undefined;
  return known ? known : iconKey(name);
}

// The key the native art cache downloads under. Fiddlesticks' icon is served as `FiddleSticks`.
export function artCacheKey(name: string, keys: Readonly<Record<string, string>>): string {
  return name === "Fiddlesticks" ? "FiddleSticks" : championKey(name, keys);
}
