import type { AdminUser } from "../bridge/admin-commands";

export function DashboardTab({ users }: { users: readonly AdminUser[] }) {
  const banned = users.filter((u) => u.is_banned).length;
  return (
    <div className="admin-figures">
      <Figure label="Total Users" value={users.length} />
      <Figure label="Banned" value={banned} tone="red" />
      <Figure label="Active" value={users.length - banned} tone="green" />
    </div>
  );
}

function Figure({ label, value, tone }: { label: string; value: number; tone?: "red" | "green" }) {
  return (
    <div className={`admin-figure ${tone ? `admin-figure-${tone}` : ""}`}>
      <div className="admin-figure-value">{value}</div>
      <div className="admin-figure-label">{label}</div>
    </div>
  );
}
