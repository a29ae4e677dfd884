import { useServices } from "../services/services";
import { useStatus } from "../state/status";
import { toggleAutomation } from "./automation";
import "./dashboard.css";
import { statusTone } from "./readiness";

export function StartSection() {
  const services = useServices();
  const status = useStatus((s) => s.status);
  const running = useStatus((s) => s.running);
  return (
    <div className="db-start">
      <p className="db-start-status" data-tone={statusTone(status.phase)} aria-live="polite">
        {status.message}
      </p>
      <button
        type="button"
        className="db-start-button"
        data-running={running}
        onClick={() => void toggleAutomation(services)}
      >
        <span className="db-start-mark">{running ? "⏹" : "▶"}</span>
        {running ? "  Stop" : "  Start"}
      </button>
    </div>
  );
}
