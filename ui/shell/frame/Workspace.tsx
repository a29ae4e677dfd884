import type { ReactNode } from "react";

import { useApp, type WorkspaceTab } from "../../state/app";
import { useLcu } from "../../state/lcu";
import { isSignedIn, useSession } from "../../state/session";
import { connectionState } from "./connection-state";
import { PatchNotesButton } from "./PatchNotesButton";
import { openSetupForced } from "../../state/setup-actions";
import "./Workspace.css";

// The screens other areas build, placed by the frame. A tab without a view is not offered, so
// the frame never shows a control that leads nowhere; the other places stay empty.
export interface WorkspaceViews {
  draft?: ReactNode;
  automation?: ReactNode; // places ContinueSetupButton where it belongs among its cards
  tools?: ReactNode; // the cards of the two-column tools grid, in order
  settings?: ReactNode; // the embedded settings panel; its close returns to the draft tab
  dodgeTimerBar?: ReactNode; // above every tab's content
  startSection?: ReactNode; // the foot of the workspace column
  guestLink?: ReactNode; // "Sign in to save your picks →", for guests
}

interface TabInfo {
  tab: WorkspaceTab;
  icon: string;
  title: string;
  subtitle: string;
  eyebrow: string;
  heading: string;
}

export const kWorkspaceTabs: readonly TabInfo[] = [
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
  {
    tab: "settings",
    icon: "⚙",
    title: "Settings",
    subtitle: "App, account, updates",
    eyebrow: "App preferences",
    heading: "Settings",
  },
];

export function availableTabs(views: WorkspaceViews): TabInfo[] {
  // Draft, automation and tools always have something to show; settings only with its panel.
  return kWorkspaceTabs.filter((t) => t.tab !== "settings" || views.settings !== undefined);
}

// The tab list is one stop for the Tab key; the arrow keys, Home and End move within it.
export function nextTab(
  tabs: readonly TabInfo[],
  current: WorkspaceTab,
  key: string,
): WorkspaceTab | null {
  const at = tabs.findIndex((t) => t.tab === current);
  const moves: Record<string, number> = {
    ArrowDown: (at + 1) % tabs.length,
    ArrowUp: (at - 1 + tabs.length) % tabs.length,
    Home: 0,
    End: tabs.length - 1,
  };
  const index = moves[key];
  if (index === undefined) return null;
  return tabs[index]?.tab ?? null;
}

function ConnectionBox() {
  const state = useLcu((s) => connectionState(s));
  const connected = state === "connected";
  return (
    <div
      className="connection-box"
      data-state={state}
      data-connected={connected}
      data-testid="connection-box"
    >
      <span className="connection-box-dot" aria-hidden="true" />
      <div>
        {state === "connecting" ? (
          <div className="connection-box-title">Connecting…</div>
        ) : (
          <>
            <div className="connection-box-title">
              {connected ? "League connected" : "League offline"}
            </div>
            <div className="connection-box-detail">
              {connected ? "Automation is ready" : "Open League to connect"}
            </div>
          </>
        )}
      </div>
    </div>
  );
}

function TabContent({ tab, views }: { tab: WorkspaceTab; views: WorkspaceViews }) {
  switch (tab) {
    case "automation":
      return <div className="tab-stack">{views.automation}</div>;
    case "tools":
      return <div className="tools-grid">{views.tools}</div>;
    case "settings":
      return <div className="settings-embed">{views.settings}</div>;
    default:
      return <>{views.draft}</>;
  }
}

function FootBadges() {
  const isAdmin = useSession((s) => s.session.isAdmin);
  if (!isAdmin) return null;
  return (
    <div className="admin-badge">
      <span aria-hidden="true">★</span> Admin
    </div>
  );
}

export function Workspace({ views = {} }: { views?: WorkspaceViews }) {
  const selected = useApp((s) => s.workspaceTab);
  const setTab = useApp((s) => s.setWorkspaceTab);
  const connected = useLcu((s) => s.lcuConnected);
  const signedIn = useSession((s) => isSignedIn(s.session));
  const tabs = availableTabs(views);
  const info = tabs.find((t) => t.tab === selected) ?? (tabs[0] as TabInfo);
  return (
    <div className="workspace">
      <aside className="workspace-side">
        <div className="workspace-header">
          <h1>Champion Select</h1>
          <div className="workspace-sub">Draft workspace</div>
        </div>
        <div
          className="workspace-tabs"
          role="tablist"
          aria-label="Workspace sections"
          aria-orientation="vertical"
          onKeyDown={(event) => {
            const next = nextTab(tabs, info.tab, event.key);
            if (!next) return;
            event.preventDefault();
            setTab(next);
            document.getElementById(`workspace-tab-${next}`)?.focus();
          }}
        >
          {tabs.map((t) => (
            <button
              key={t.tab}
              type="button"
              role="tab"
              id={`workspace-tab-${t.tab}`}
              className="workspace-tab"
              aria-selected={t.tab === info.tab}
              tabIndex={t.tab === info.tab ? 0 : -1}
              aria-controls="workspace-panel"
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
          {!signedIn && views.guestLink}
          <FootBadges />
          {views.startSection}
        </div>
      </aside>
      <div className="workspace-content">
        <div
          className="workspace-content-inner"
          role="tabpanel"
          id="workspace-panel"
          aria-labelledby={`workspace-tab-${info.tab}`}
          data-tab={info.tab}
        >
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
          {views.dodgeTimerBar}
          <TabContent tab={info.tab} views={views} />
        </div>
      </div>
    </div>
  );
}
