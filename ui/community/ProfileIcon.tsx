import { useCatalogue } from "../champions/catalogue";
import { joinUrl, pageConfig } from "../lib/page-config";

// A Riot profile icon of the current Data Dragon version; hidden when it cannot be loaded.
export function ProfileIcon({ iconId, className }: { iconId: number; className?: string }) {
  const version = useCatalogue((s) => s.version);
  const base = pageConfig().ddragonBaseUrl;
  if (!base || !version) return <span className={className} aria-hidden="true" />;
  return (
    <img
      className={className}
      src={joinUrl(base, `cdn/${version}/img/profileicon/${iconId}.png`)}
      alt=""
      decoding="async"
      onError={(e) => (e.currentTarget.style.visibility = "hidden")}
    />
  );
}
