import { useSetup } from "../state/setup";
import { openSetupForced } from "../state/setup-actions";

// Shown in the automation tab while first-run setup is not done; it opens setup even after a
// dismissal.
export function ContinueSetupButton() {
  const setupDone = useSetup((s) => s.setupDone);
  if (setupDone) return null;
  return (
    <button type="button" className="btn btn-primary setup-continue" onClick={openSetupForced}>
      Continue first-run setup
    </button>
  );
}
