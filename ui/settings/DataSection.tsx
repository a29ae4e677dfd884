import type { ReactNode } from "react";

import { pageConfig } from "../lib/page-config";
import { useServices } from "../services/services";
import { Section } from "./controls";

// General › Data: the version line, what the other areas put here, and the download page.
export function DataSection({ appVersion, extras }: { appVersion: string; extras?: ReactNode }) {
  const { commands } = useServices();
  const downloadPageUrl = pageConfig().downloadPageUrl;
  return (
    <Section title="Data">
      <div className="st-data-version">⚔ Brisvane {appVersion}</div>
      {extras}
      <div className="st-data-actions">
        <button
          type="button"
          className="btn"
          disabled={downloadPageUrl === ""}
          aria-describedby={downloadPageUrl === "" ? "st-no-download-page" : undefined}
          onClick={() => void commands.openUrl(downloadPageUrl).catch(() => {})}
        >
          Open download page
        </button>
        {downloadPageUrl === "" && (
          <span className="st-row-sub" id="st-no-download-page">
            This build has no download page set.
          </span>
        )}
      </div>
    </Section>
  );
}
