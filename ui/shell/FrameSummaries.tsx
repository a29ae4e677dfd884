import { useLcu } from "../state/lcu";

// A read-only summary of the Riot profile for the tools tab, until the profile screens fill it.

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
