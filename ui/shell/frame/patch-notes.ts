import { joinUrl } from "../../lib/page-config";

export interface PatchNotes {
  version: string; // "A.B"
  articleUrl: string;
  highlights: string[];
}

// Data Dragon's newest entry "A.B.C" names the patch A.B; the official article numbers its
// patches by year, which runs ten ahead of Data Dragon's major number.
export function buildPatchNotes(versions: unknown, siteBaseUrl: string): PatchNotes | null {
  if (!Array.isArray(versions) || typeof versions[0] !== "string") return null;
  const match = /^(\d+)\.(\d+)\.\d+/.exec(versions[0]);
  if (!match) return null;
  const major = Number.parseInt(match[1] as string, 10);
  const minor = Number.parseInt(match[2] as string, 10);
  return {
    version: `${major}.${minor}`,
    articleUrl: joinUrl(
      siteOrigin(siteBaseUrl),
      `en-us/news/game-updates/league-of-legends-patch-${major + 10}-${minor}-notes/`,
    ),
    highlights: [
      `Patch ${major}.${minor} is now live`,
      "Champion balance updates",
      "Item adjustments",
      "Bug fixes and QoL improvements",
    ],
  };
}

// The configured address may point into the site (its patch-notes listing); the article path is
// absolute on the site, so only the origin is kept.
function siteOrigin(address: string): string {
  try {
    return new URL(address).origin;
  } catch {
    return address;
  }
}

export async function fetchPatchNotes(
  ddragonBaseUrl: string,
  siteBaseUrl: string,
  fetcher: typeof fetch = fetch,
): Promise<PatchNotes | null> {
  const response = await fetcher(joinUrl(ddragonBaseUrl, "api/versions.json"));
  if (!response.ok) return null;
  return buildPatchNotes(await response.json(), siteBaseUrl);
}
