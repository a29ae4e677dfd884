import type { AdminCommands, AdminUser } from "../bridge/admin-commands";
import { displayName, errorMessage, fromResult, type ActionMessage } from "./messages";

export interface UsersTabProps {
  users: readonly AdminUser[];
  loading: boolean;
  commands: AdminCommands;
  confirm(question: string): boolean;
  setMessage(message: ActionMessage): void;
  // A changed row without reloading the list.
  patchUser(uid: string, change: Partial<AdminUser>): void;
  reloadUsers(): void;
}

export function UsersTab(props: UsersTabProps) {
  const { users, loading } = props;
  if (loading) return <p className="admin-empty">Loading...</p>;
  if (users.length === 0) return <p className="admin-empty">No users found.</p>;
  return (
    <ul className="admin-rows" aria-label="Users">
      {users.map((user) => (
        <UserRow key={user.uid} user={user} {...props} />
      ))}
    </ul>
  );
}

// Rows have no per-user password form: the identity service sets a password only for the
// holder of that account's own token (or for privileged service credentials, which this program
// does not hold), and the only token the panel holds is the operator's, whose own password such
// a form must never change.
function UserRow({
  user,
  commands,
  confirm,
  setMessage,
  patchUser,
  reloadUsers,
}: UsersTabProps & { user: AdminUser }) {
  const name = displayName(user);
  const run = async (action: () => Promise<void>) => {
    try {
      await action();
    } catch (error) {
      setMessage(errorMessage(error));
    }
  };
  const toggleBan = () =>
    run(async () => {
      const result = await commands.banUser(user.uid, !user.is_banned);
      setMessage(fromResult(result));
      if (result.success) patchUser(user.uid, { is_banned: !user.is_banned });
    });
  const banDevices = () => {
    if (!confirm(`Ban every device linked to "${name}"?`)) return;
    void run(async () =>
      setMessage(
        fromResult(await commands.banUserDevices(user.uid, true, `Linked account: ${name}`)),
      ),
    );
  };
  const banAll = () => {
    if (!confirm(`Ban "${name}" and every linked device?`)) return;
    void run(async () => {
      const account = await commands.banUser(user.uid, true);
      if (account.success) patchUser(user.uid, { is_banned: true });
      let devices;
      try {
        devices = await commands.banUserDevices(user.uid, true, `Account banned: ${name}`);
      } catch (error) {
        setMessage({ text: `${account.message} ${errorMessage(error).text}`, ok: false });
        return;
      }
      setMessage({
        text: `${account.message} ${devices.message}`,
        ok: account.success && devices.success,
      });
    });
  };
  const reset = () => {
    if (!confirm(`Reset settings for "${name}"?`)) return;
    void run(async () => setMessage(fromResult(await commands.resetUserSettings(user.uid))));
  };
  const remove = () => {
    if (!confirm(`Delete "${name}"?`)) return;
    void run(async () => {
      const result = await commands.deleteUser(user.uid);
      setMessage(fromResult(result));
      if (result.success) reloadUsers();
    });
  };

  const icon = user.is_admin ? "👑" : user.is_banned ? "🚫" : "👤";
  return (
    <li className="admin-row" aria-label={name || user.uid}>
      <span className="admin-row-icon" aria-hidden="true">
        {icon}
      </span>
      <div className="admin-row-who">
        <div className="admin-row-name">
          {user.username || "(no username)"}
          {user.is_banned && <span className="admin-tag-banned"> BANNED</span>}
        </div>
        <div className="admin-row-email">{user.email}</div>
      </div>
      {!user.is_admin && (
        <div className="admin-row-actions">
          <button type="button" className="btn btn-small" onClick={reset}>
            Reset
          </button>
          <button type="button" className="btn btn-small" onClick={banDevices}>
            Ban devices
          </button>
          <button type="button" className="btn btn-small admin-danger" onClick={banAll}>
            Ban acct+devices
          </button>
          <button
            type="button"
            className={`btn btn-small ${user.is_banned ? "admin-safe" : "admin-danger"}`}
            onClick={() => void toggleBan()}
          >
            {user.is_banned ? "Unban" : "Ban"}
          </button>
          <button
            type="button"
            className="btn btn-small admin-danger"
            aria-label={`Delete ${name}`}
            onClick={remove}
          >
            ✕
          </button>
        </div>
      )}
    </li>
  );
}
