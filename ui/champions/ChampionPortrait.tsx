import { memo, useState } from "react";

import { useCatalogue } from "./catalogue";
import { portraitCandidates, portraitLetter, portraitUrls } from "./portrait";
import "./ChampionPortrait.css";

export interface ChampionPortraitProps {
  name: string;
  className?: string;
  alt?: string; // empty by default: the card around it shows the name
}

// A champion's picture: the cached file, then Data Dragon's icon, then the name's first letter.
// Reads only this champion's entries of the catalogue, so other champions' changes do not redraw it.
export const ChampionPortrait = memo(function ChampionPortrait({
  name,
  className,
  alt = "",
}: ChampionPortraitProps) {
  const version = useCatalogue((s) => s.version);
  const key = useCatalogue((s) => (Object.hasOwn(s.keys, name) ? s.keys[name] : undefined));
  const local = useCatalogue((s) =>
    Object.hasOwn(s.localArt, name) ? s.localArt[name] : undefined,
  );
  const urls = portraitUrls(name, {
    version,
    keys: key ? { [name]: key } : {},
    localArt: local ? { [name]: local } : {},
  });
  const candidates = portraitCandidates(urls);
  // Failures count against one pair of URLs; a new pair starts over from the first choice.
  const pair = `${urls.src}\n${urls.fallback}`;
  const [failed, setFailed] = useState({ pair, count: 0 });
  const count = failed.pair === pair ? failed.count : 0;
  const classes = ["champion-portrait", className].filter(Boolean).join(" ");

  if (count >= candidates.length) {
    return (
      <span className={`${classes} champion-portrait-letter`} aria-hidden={alt ? undefined : true}>
        {portraitLetter(name)}
      </span>
    );
  }
  return (
    <img
      key={candidates[count]}
      className={classes}
      src={candidates[count]}
      alt={alt}
      decoding="async"
      draggable={false}
      onError={() => setFailed({ pair, count: count + 1 })}
    />
  );
});
