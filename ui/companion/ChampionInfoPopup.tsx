import { useEffect, useState } from "react";

import { useCatalogue } from "../champions/catalogue";
import { joinUrl, pageConfig } from "../lib/page-config";
import { Overlay } from "../kit/Overlay";
import { useServices } from "../services/services";
import {
  buildStatsUrl,
  championInfoStore,
  loadChampionDetails,
  splashUrl,
  useChampionInfo,
  wikiUrl,
  type ChampionDetails,
} from "./champion-info";

const close = () => championInfoStore.setState({ infoChampion: null });

type Load = { state: "loading" } | { state: "done"; details: ChampionDetails | null };

// The details of one champion over the picker: splash, abilities with wiki links, and the
// official tips. Read afresh at each opening and when the Data Dragon version changes.
function Popup({ name }: { name: string }) {
  const services = useServices();
  const version = useCatalogue((s) => s.version);
  const config = pageConfig();
  const [tab, setTab] = useState<"abilities" | "tips">("abilities");
  const [load, setLoad] = useState<Load>({ state: "loading" });

  useEffect(() => {
    let current = true;
    const fetcher = services.fetch ?? globalThis.fetch;
    setLoad({ state: "loading" });
    if (!config.ddragonBaseUrl || !version || !fetcher) {
      setLoad({ state: "done", details: null });
      return;
    }
    loadChampionDetails(fetcher, config.ddragonBaseUrl, version, name).then(
      (details) => current && setLoad({ state: "done", details }),
      () => current && setLoad({ state: "done", details: null }),
    );
    return () => {
      current = false;
    };
  }, [name, version, services.fetch, config.ddragonBaseUrl]);

  const open = (url: string) => void services.commands.openUrl(url).catch(() => {});
  const details = load.state === "done" ? load.details : null;
  const iconBase = config.ddragonBaseUrl
    ? (kind: "spell" | "passive", file: string) =>
        joinUrl(config.ddragonBaseUrl, `cdn/${version}/img/${kind}/${file}`)
    : null;
  const abilities = details
    ? [
        ...(details.passive ? [{ key: "P", kind: "passive" as const, ...details.passive }] : []),
        ...details.spells.map((s, i) => ({ key: "QWER"[i] ?? "", kind: "spell" as const, ...s })),
      ]
    : [];

  return (
    <Overlay id="champion-info" label={`${name} details`} onDismiss={close}>
      <div className="champ-info" data-testid="champion-info">
        <div
          className="champ-info-splash"
          style={
            config.ddragonBaseUrl
              ? { backgroundImage: `url("${splashUrl(config.ddragonBaseUrl, name)}")` }
              : undefined
          }
        >
          <div className="champ-info-titles">
            <h2>{name}</h2>
            {details?.title && <div className="champ-info-title">{details.title}</div>}
          </div>
          <div className="champ-info-buttons">
            <button
              type="button"
              className="btn btn-small"
              onClick={() => championInfoStore.setState({ notesChampion: name })}
            >
              📝 Notes
            </button>
            {config.buildStatsBaseUrl && (
              <button
                type="button"
                className="btn btn-small"
                onClick={() => open(buildStatsUrl(config.buildStatsBaseUrl, name))}
              >
                {config.buildStatsName || "Builds"} ↗
              </button>
            )}
            <button
              type="button"
              className="btn btn-small btn-ghost"
              aria-label="Close"
              onClick={close}
            >
              ✕
            </button>
          </div>
        </div>
        <div className="champ-info-tabs" role="tablist">
          {(["abilities", "tips"] as const).map((t) => (
            <button
              key={t}
              type="button"
              role="tab"
              aria-selected={tab === t}
              className="champ-info-tab"
              onClick={() => setTab(t)}
            >
              {t === "abilities" ? "Abilities" : "Tips"}
            </button>
          ))}
        </div>
        {load.state === "loading" ? (
          <p className="card-muted">Loading...</p>
        ) : !details ? null : tab === "abilities" ? (
          <ul className="champ-info-abilities">
            {abilities.map((a) => (
              <li key={a.key}>
                {iconBase && a.image && (
                  <img src={iconBase(a.kind, a.image)} alt="" className="champ-info-ability-icon" />
                )}
                <span className="champ-info-key">{a.key}</span>
                <span className="champ-info-ability">{a.name}</span>
                {config.wikiBaseUrl && (
                  <button
                    type="button"
                    className="link-button"
                    onClick={() => open(wikiUrl(config.wikiBaseUrl, name))}
                  >
                    Wiki ↗
                  </button>
                )}
              </li>
            ))}
          </ul>
        ) : (
          <div className="champ-info-tips">
            {details.allyTips.length === 0 && details.enemyTips.length === 0 ? (
              <p className="card-muted">No tips available.</p>
            ) : (
              <>
                {details.allyTips.length > 0 && (
                  <>
                    <h3>🟢 Playing as {name}</h3>
                    {details.allyTips.map((t) => (
                      <p key={t}>• {t}</p>
                    ))}
                  </>
                )}
                {details.enemyTips.length > 0 && (
                  <>
                    <h3>🔴 Playing against {name}</h3>
                    {details.enemyTips.map((t) => (
                      <p key={t}>• {t}</p>
                    ))}
                  </>
                )}
              </>
            )}
            <p className="champ-info-source">Source: Riot Games / Data Dragon</p>
          </div>
        )}
      </div>
    </Overlay>
  );
}

export function ChampionInfoPopup() {
  const name = useChampionInfo((s) => s.infoChampion);
  // A new champion is a new popup: its tab starts at "Abilities" and its data loads afresh.
  return name === null ? null : <Popup key={name} name={name} />;
}
