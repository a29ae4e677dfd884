import { useState } from "react";

import type { LeaderboardEntry } from "../bridge";
import { Overlay } from "../kit/Overlay";
import { useServices } from "../services/services";
import { appStore, useApp } from "../state/app";
import { overlayStore } from "../state/overlays";
import { storage } from "../storage/local";
import {
  addFriend,
  isUnranked,
  leaderboardStore,
  loadLeaderboard,
  positionColour,
  removeFriend,
  tierColour,
  tierText,
  useLeaderboard,
} from "./leaderboard";
import { ProfileIcon } from "./ProfileIcon";
import { RegionDropdown } from "./RegionDropdown";

const close = () => overlayStore.getState().close("leaderboard");

function EntryRow({ entry, position }: { entry: LeaderboardEntry; position: number }) {
  const services = useServices();
  const games = entry.wins + entry.losses;
  const percent = Math.round(entry.win_rate * 100);
  return (
    <li className="lb-row" data-self={entry.is_self} data-testid="leaderboard-entry">
      <span className="lb-position" style={{ color: positionColour(position) }}>
        {position}
      </span>
      <ProfileIcon iconId={entry.profile_icon_id} className="lb-icon" />
      <div className="lb-who">
        <div className="lb-name">
          {entry.name}
          <span className="lb-tag">#{entry.tag}</span>
          {entry.is_self && <span className="lb-you">YOU</span>}
        </div>
        <div className="lb-sub">
          Lv.{entry.level} · {entry.region.toUpperCase()}
          {entry.error && ` · ${entry.error}`}
        </div>
      </div>
      <div className="lb-tier">
        <div
          className="lb-tier-text"
          style={tierColour(entry.tier) ? { color: tierColour(entry.tier)! } : undefined}
        >
          {tierText(entry.tier, entry.rank)}
        </div>
        {!isUnranked(entry) && <div className="lb-lp">{entry.lp} LP</div>}
      </div>
      <div className="lb-rate">
        {games > 0 ? (
          <>
            <div className="lb-rate-text" data-good={percent >= 50}>
              {percent}%
            </div>
            <div className="lb-record">
              {entry.wins}W {entry.losses}L
            </div>
          </>
        ) : (
          <div className="lb-record">—</div>
        )}
      </div>
      {entry.is_self ? (
        // The player's own row has no remove button; its place is kept so the columns line up.
        <span className="lb-remove-space" aria-hidden="true" />
      ) : (
        <button
          type="button"
          className="icon-button lb-remove"
          title="Remove"
          aria-label={`Remove ${entry.name}#${entry.tag}`}
          onClick={() => void removeFriend(services, entry)}
        >
          ✕
        </button>
      )}
    </li>
  );
}

// The player and their friends by ranked standing, with the add and remove of friends.
export function LeaderboardOverlay() {
  const services = useServices();
  const entries = useLeaderboard((s) => s.entries);
  const loading = useLeaderboard((s) => s.loading);
  const message = useLeaderboard((s) => s.message);
  const addText = useLeaderboard((s) => s.addText);
  const selfRegion = useApp((s) => s.selfRegion);
  const [friendRegion, setFriendRegion] = useState(() => storage.friendRegion.get());
  const friends = entries.filter((e) => !e.is_self).length;
  const add = () => void addFriend(services, friendRegion);

  return (
    <Overlay id="leaderboard" label="Leaderboard" onDismiss={close}>
      <div className="lb" data-testid="leaderboard">
        <header className="lb-head">
          <span aria-hidden="true">🏆</span>
          <h2>Leaderboard</h2>
          {entries.length > 0 && <span className="card-tag">{friends} friends</span>}
          <button type="button" className="icon-button lb-close" aria-label="Close" onClick={close}>
            ✕
          </button>
        </header>
        <div className="lb-region-row">
          <span>Your leaderboard region</span>
          <RegionDropdown
            label="Your leaderboard region"
            value={selfRegion}
            onChange={(region) => appStore.getState().setRiotId({ region })}
          />
        </div>
        <div className="lb-add-row">
          <RegionDropdown
            label="Friend region"
            value={friendRegion}
            onChange={(region) => {
              setFriendRegion(region);
              storage.friendRegion.set(region);
            }}
          />
          <input
            className="text-field lb-add-field"
            aria-label="Friend Riot ID"
            placeholder="Name#Tag"
            value={addText}
            onChange={(e) => leaderboardStore.setState({ addText: e.target.value })}
            onKeyDown={(e) => {
              if (e.key === "Enter") add();
            }}
          />
          <button type="button" className="btn btn-small btn-primary" onClick={add}>
            + Add
          </button>
          <button
            type="button"
            className="btn btn-small"
            title="Refresh"
            aria-label="Refresh"
            disabled={loading}
            onClick={() => void loadLeaderboard(services)}
          >
            {loading ? "⏳" : "↻"}
          </button>
        </div>
        {message && (
          <p className="lb-message" role="alert">
            {message}
          </p>
        )}
        {loading && entries.length === 0 ? (
          <div className="lb-empty">
            <span aria-hidden="true">⏳</span>
            <div>Fetching ranked data...</div>
          </div>
        ) : entries.length === 0 ? (
          <div className="lb-empty">
            <span aria-hidden="true">🏆</span>
            <div className="lb-empty-title">No friends yet</div>
            <div className="card-muted">Add friends above to compare ranks!</div>
          </div>
        ) : (
          <ol className="lb-list">
            {entries.map((entry, i) => (
              <EntryRow key={`${entry.name}#${entry.tag}#${i}`} entry={entry} position={i + 1} />
            ))}
          </ol>
        )}
      </div>
    </Overlay>
  );
}
