import { activeProfile, queueAt, useDraft } from "../state/draft";
import { useLcu } from "../state/lcu";
import { useStatus } from "../state/status";

// Read-only summaries the frame shows in its places until the dashboard and profile screens
// fill them: what the draft plan holds, who is signed in to League, and the latest status.

export function StatusLine() {
  const latest = useStatus((s) => s.entries.at(-1));
  return (
    <div className="workspace-status" data-phase={latest?.phase ?? "idle"} aria-live="polite">
      {latest ? latest.message : "Ready. Configure and press Start."}
    </div>
  );
}

export function DraftSummary() {
  const queue = useDraft((s) => queueAt(s.gameModeIdx));
  const profile = useDraft(activeProfile);
  const rows: [string, string][] = [
    ["Primary Pick", profile.pick_champ],
    ["Backup Pick", profile.pick_backup],
    ["Third Pick", profile.pick_third],
  ];
  if (queue.hasBans) {
    rows.push(["Primary Ban", profile.ban_champ], ["Backup Ban", profile.ban_backup]);
    rows.push(["Third Ban", profile.ban_third]);
  }
  return (
    <section className="card" aria-label="Draft overview">
      <header className="card-header">
        <h3>{profile.name}</h3>
        <span className="card-tag">{queue.label}</span>
      </header>
      <dl className="draft-rows">
        {rows.map(([label, champion]) => (
          <div className="draft-row" key={label} data-empty={champion === ""}>
            <dt>{label}</dt>
            <dd>{champion || "Not chosen"}</dd>
          </div>
        ))}
      </dl>
    </section>
  );
}

export function ProfileSummary() {
  const profile = useLcu((s) => s.riotProfile);
  return (
    <section className="card" aria-label="Riot Profile">
      <header className="card-header">
        <h3>Riot Profile</h3>
        {profile && <span className="card-tag">{profile.region.toUpperCase()}</span>}
      </header>
      {profile ? (
        <dl className="draft-rows">
          <div className="draft-row">
            <dt>Riot ID</dt>
            <dd>
              {profile.game_name}
              {profile.tag_line && `#${profile.tag_line}`}
            </dd>
          </div>
          <div className="draft-row">
            <dt>Level</dt>
            <dd>{profile.summoner_level}</dd>
          </div>
          <div className="draft-row">
            <dt>Recent games</dt>
            <dd>
              {profile.recent_wins}W {profile.recent_losses}L
            </dd>
          </div>
        </dl>
      ) : (
        <p className="card-muted">Open League and sign in to see your profile.</p>
      )}
    </section>
  );
}
