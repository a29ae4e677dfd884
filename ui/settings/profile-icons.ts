import { joinUrl, pageConfig } from "../lib/page-config";

// The profile icons offered in the Account tab, always drawn from one fixed game version.
export const kProfileIconVersion = "14.24.1";

const range = (from: number, to: number) =>
  Array.from({ length: to - from + 1 }, (_, i) => from + i);

export const kOfferedProfileIcons: readonly number[] = [
  29,
  ...range(1, 20),
  ...range(588, 597),
  ...range(4362, 4369),
];

export function profileIconUrl(
  id: number,
  base: string = pageConfig().ddragonBaseUrl,
): string | null {
  if (base === "") return null;
  return joinUrl(base, `cdn/${kProfileIconVersion}/img/profileicon/${id}.png`);
}
