import { useApp, type WorkspaceTab } from "../state/app";
import { activeProfile, queueAt, useDraft } from "../state/draft";
import { useLcu } from "../state/lcu";
import { useSetup } from "../state/setup";
import { useStatus } from "../state/status";
import { PatchNotesButton } from "./PatchNotesButton";
import { openSetupForced } from "./setup-actions";
import { StatusPanel } from "./StatusPanel";
import "./Workspace.css";

interface TabInfo {
  tab: WorkspaceTab;
  icon: string;
  title: string;
  subtitle: string;
  eyebrow: string;
  heading: string;
}

// The settings tab joins these when the settings panel exists.
const kTabs: readonly TabInfo[] = [
  {
    tab: "draft",
    icon: "◇",
    title: "Draft Plan",
    subtitle: "Build picks and bans",
    eyebrow: "Role auto-pick",
    heading: "Draft plan",
  },
  {
    tab: "automation",
    icon: "ϟ",
    title: "Automation",
    subtitle: "Readiness and behavior",
    eyebrow: "Draft assistant",
    heading: "Automation center",
  },
  {
    tab: "tools",
    icon: "◎",
    title: "Tools & Insights",
    subtitle: "History and utilities",
    eyebrow: "Player toolkit",
    heading: "Tools and insights",
  },
];

function ConnectionBox() {
  const connected = useLcu((s) => s.lcuConnected);
  return (
    <div className="connection-box" data-connected={connected} data-testid="connection-box">
      <span className="connection-box-dot" aria-hidden="true" />
      <div>
        <div className="connection-box-title">
          {connected ? "League connected" : "League offline"}
        </div>
        <div className="connection-box-detail">
          {connected ? "Automation is ready" : "Open League to connect"}
        </div>
      </div>
    </div>
  );
}

function StatusLine() {
  const latest = useStatus((s) => s.entries.at(-1));
  return (
    <div className="workspace-status" data-phase={latest?.phase ?? "idle"} aria-live="polite">
      {latest ? latest.message : "Ready. Configure and press Start."}
    </div>
  );
}

function DraftOverview() {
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

function ProfileCard() {
  const profile = useLcu((s) => s.riotProfile);
  return (
    <section className="card" aria-label="Riot Profile">
      <header className="card-header">
        <h3>Riot Profile</h3>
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
            <dt>Region</dt>
            <dd>{profile.region.toUpperCase()}</dd>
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

function TabContent({ tab }: { tab: WorkspaceTab }) {
  const setupDone = useSetup((s) => s.setupDone);
  switch (tab) {
    case "automation":
      return (
        <div className="tab-stack">
          {!setupDone && (
            <button type="button" className="btn btn-primary setup-continue" onClick={openSetupForced}>
              Continue first-run setup
            </button>
          )}
          <StatusPanel />
        </div>
      );
    case "tools":
      return (
        <div className="tools-grid">
          <ProfileCard />
        </div>
      );
    default:
      return <DraftOverview />;
  }
}

export function Workspace() {
  const selected = useApp((s) => s.workspaceTab);
  const setTab = useApp((s) => s.setWorkspaceTab);
  const connected = useLcu((s) => s.lcuConnected);
  const info = kTabs.find((t) => t.tab === selected) ?? (kTabs[0] as TabInfo);
  return (
    <div className="workspace">
      <aside className="workspace-side">
        <div className="workspace-header">
          <h1>Champion Select</h1>
          <div className="workspace-sub">Draft workspace</div>
        </div>
        <div className="workspace-tabs" role="tablist" aria-label="Workspace sections">
          {kTabs.map((t) => (
            <button
              key={t.tab}
              type="button"
              role="tab"
              className="workspace-tab"
              aria-selected={t.tab === info.tab}
              onClick={() => setTab(t.tab)}
            >
              <span className="workspace-tab-icon" aria-hidden="true">
                {t.icon}
              </span>
              <span className="workspace-tab-text">
                <span className="workspace-tab-title">{t.title}</span>
                <span className="workspace-tab-subtitle">{t.subtitle}</span>
              </span>
              <span className="workspace-tab-arrow" aria-hidden="true">
                ›
              </span>
            </button>
          ))}
        </div>
        <ConnectionBox />
        <div className="workspace-foot">
          <StatusLine />
        </div>
      </aside>
      <div className="workspace-content">
        <div className="workspace-content-inner" role="tabpanel" aria-label={info.title}>
          <div className="content-heading">
            <div>
              <div className="eyebrow">{info.eyebrow}</div>
              <h2>{info.heading}</h2>
            </div>
            <div className="content-actions">
              <PatchNotesButton />
              <button
                type="button"
                className="btn btn-small setup-button"
                data-ready={connected}
                onClick={openSetupForced}
              >
                Setup
              </button>
            </div>
          </div>
          <TabContent tab={info.tab} />
        </div>
      </div>
    </div>
  );
}
