// Program versions compare by their first three dot-separated parts, each read as the number its
// leading digits spell (0 when it has none), weighted a million, a thousand and one. "1.0.1000"
// and "1.1.0" therefore compare equal: the weights are what the release channel has always used.
export function versionValue(version: string): number {
  const parts = version.split(".");
  let value = 0;
  for (const [index, weight] of [1_000_000, 1_000, 1].entries()) {
    const digits = /^\d+/.exec(parts[index] ?? "");
    value += (digits ? Number(digits[0]) : 0) * weight;
  }
  return value;
}

// A missing other version (nothing seen yet) makes any version newer.
export function isNewer(version: string, other: string | null): boolean {
  if (other === null) return true;
  return versionValue(version) > versionValue(other);
}
