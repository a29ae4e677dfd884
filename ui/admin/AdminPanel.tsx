import { useCallback, useEffect, useMemo, useRef, useState } from "react";

import { Overlay } from "../kit/Overlay";
import { overlayStore, useOverlays } from "../state/overlays";
import { useSession } from "../state/session";
import { ActionLine } from "./ActionLine";
import { adminCommands, type AdminUser } from "../bridge/admin-commands";
import { AnnouncementTab } from "./AnnouncementTab";
import { CreateTab } from "./CreateTab";
import { DashboardTab } from "./DashboardTab";
import { DevicesTab } from "./DevicesTab";
import { kNoMessage, type ActionMessage } from "./messages";
import { RiotTab } from "./RiotTab";
import { UsersTab } from "./UsersTab";
import "./admin.css";

const kTabs = [
  { key: "dashboard", label: "📊", name: "Dashboard" },
  { key: "users", label: "Users", name: "Users" },
  { key: "create", label: "Create", name: "Create" },
  { key: "announcement", label: "📢", name: "Announcement" },
  { key: "riot", label: "🔑 Riot", name: "Riot" },
  { key: "devices", label: "🚫 Devices", name: "Devices" },
] as const;

type Tab = (typeof kTabs)[number]["key"];

const kUserListTabs: readonly Tab[] = ["dashboard", "users", "announcement"];

const platformConfirm = (question: string) => window.confirm(question);

// The operators' panel, shown to administrators while its overlay flag is set.
export function AdminPanel({
  confirm = platformConfirm,
}: {
  confirm?: (question: string) => boolean;
}) {
  const open = useOverlays((s) => s.adminPanel);
  const isAdmin = useSession((s) => s.session.isAdmin);
  if (!open || !isAdmin) return null;
  return <AdminPanelCard confirm={confirm} />;
}

function AdminPanelCard({ confirm }: { confirm(question: string): boolean }) {
  const idToken = useSession((s) => s.session.idToken);
  const commands = useMemo(() => adminCommands(idToken), [idToken]);
  const [tab, setTab] = useState<Tab>("dashboard");
  const [users, setUsers] = useState<AdminUser[]>([]);
  const [loading, setLoading] = useState(false);
  const [message, setMessage] = useState<ActionMessage>(kNoMessage);
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const close = () => overlayStore.getState().close("adminPanel");

  // A failed load keeps the list as it was.
  const reloadUsers = useCallback(async () => {
    setLoading(true);
    try {
      const list = await commands.listUsers();
      if (mounted.current) setUsers(list);
    } catch {
      // ignored: the list stays
    } finally {
      if (mounted.current) setLoading(false);
    }
  }, [commands]);

  useEffect(() => {
    if (kUserListTabs.includes(tab)) void reloadUsers();
  }, [tab, reloadUsers]);

  const show = useCallback((next: ActionMessage) => {
    if (mounted.current) setMessage(next);
  }, []);
  const patchUser = useCallback(
    (uid: string, change: Partial<AdminUser>) =>
      setUsers((list) => list.map((u) => (u.uid === uid ? { ...u, ...change } : u))),
    [],
  );

  const switchTo = (next: Tab) => {
    if (next === tab) return;
    setMessage(kNoMessage);
    setTab(next);
  };

  return (
    <Overlay id="admin-panel" label="Admin Panel" onDismiss={close}>
      <div className="admin-panel">
        <header className="admin-panel-head">
          <h2 className="admin-title">👑 Admin Panel</h2>
          <button type="button" className="dialog-x" aria-label="Close admin panel" onClick={close}>
            ✕
          </button>
        </header>
        <div className="admin-tabs" role="tablist" aria-label="Admin sections">
          {kTabs.map((t) => (
            <button
              key={t.key}
              type="button"
              role="tab"
              aria-selected={tab === t.key}
              aria-label={t.name}
              // An icon alone says nothing to a pointer: its tooltip names the section.
              title={t.label.includes(t.name) ? undefined : t.name}
              className={`admin-tab ${tab === t.key ? "admin-tab-on" : ""}`}
              onClick={() => switchTo(t.key)}
            >
              {t.label}
            </button>
          ))}
        </div>
        <div className="admin-body">
          <div hidden={tab !== "dashboard"}>
            <DashboardTab users={users} />
          </div>
          <div hidden={tab !== "users"}>
            <UsersTab
              users={users}
              loading={loading}
              commands={commands}
              confirm={confirm}
              setMessage={show}
              patchUser={patchUser}
              reloadUsers={() => void reloadUsers()}
            />
          </div>
          <div hidden={tab !== "create"}>
            <CreateTab commands={commands} setMessage={show} />
          </div>
          <div hidden={tab !== "announcement"}>
            <AnnouncementTab
              users={users}
              loading={loading}
              commands={commands}
              setMessage={show}
            />
          </div>
          <div hidden={tab !== "riot"}>
            <RiotTab commands={commands} />
          </div>
          <div hidden={tab !== "devices"}>
            <DevicesTab
              active={tab === "devices"}
              commands={commands}
              confirm={confirm}
              message={tab === "devices" ? message : kNoMessage}
              setMessage={show}
            />
          </div>
        </div>
        {tab !== "riot" && tab !== "devices" && (
          <ActionLine message={message} testId="admin-message" />
        )}
      </div>
    </Overlay>
  );
}
