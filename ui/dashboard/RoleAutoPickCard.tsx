import { useDraft } from "../state/draft";
import { ChampionField } from "./ChampionField";
import "./dashboard.css";
import { kRoles, roleLabel, setRoleAutoPick, setRolePlan, useRoleAutoPick } from "./role-auto-pick";
import { Toggle } from "./Toggle";

// The "Tools & Insights" card: role plans that fill an empty primary pick and ban once the
// player's position in champion select is known.
export function RoleAutoPickCard() {
  const enabled = useRoleAutoPick((s) => s.enabled);
  const detected = useRoleAutoPick((s) => s.detectedRole);
  const plans = useDraft((s) => s.roleProfiles);
  const display =
    enabled && detected ? (
      <span className="db-role-detected">● {roleLabel(detected)} detected</span>
    ) : (
      "Auto-detect role"
    );
  return (
    <section className="db-card" aria-labelledby="db-role-auto-pick">
      <h3 className="db-card-title" id="db-role-auto-pick">
        Role Auto-Pick
      </h3>
      <Toggle
        label="Auto-detect role"
        display={display}
        checked={enabled}
        onChange={setRoleAutoPick}
      />
      {enabled && (
        <div className="db-role-grid">
          {kRoles.map(({ key, label }) => {
            const plan = plans[key] ?? { pick: "", ban: "" };
            return (
              <div key={key} className="db-role-row" data-detected={detected === key}>
                <span className="db-role-label">{label}</span>
                <ChampionField
                  label={`${label} Pick`}
                  hint="Pick"
                  value={plan.pick}
                  onCommit={(pick) => setRolePlan(key, { pick })}
                />
                <ChampionField
                  label={`${label} Ban`}
                  hint="Ban"
                  value={plan.ban}
                  onCommit={(ban) => setRolePlan(key, { ban })}
                />
              </div>
            );
          })}
        </div>
      )}
    </section>
  );
}
