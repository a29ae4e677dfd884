import { useEffect, useLayoutEffect, useRef, useState, type ReactNode } from "react";

import { automationStore, setAutomationOptions } from "../state/automation";
import { pageConfig } from "../lib/page-config";
import { useServices } from "../services/services";
import { useApp } from "../state/app";
import { isSignedIn, useSession } from "../state/session";
import {
  keepMinimizeToTrayDefault,
  preferencesStore,
  setBackground,
  setMinimizeToTray,
} from "../state/settings";
import { ApplicationSection } from "./ApplicationSection";
import { applyBackground, type BackgroundSettings } from "./background";
import { BackgroundSection } from "./BackgroundSection";
import { DataSection } from "./DataSection";
import { ProfileIconSection } from "./ProfileIconSection";
import { draftFrom, editBackground, savedSettings, type SettingsDraft } from "./settings-draft";
import { deferStartOnBootQuery, toggleStartOnBoot } from "./start-on-boot";
import { ThemeSection } from "./ThemeSection";
import { chooseTheme, previewTheme } from "./user-settings";
import "./settings.css";

type SettingsTab = "General" | "Appearance" | "Account";

export const kSavedShownMs = 2000;

export interface SettingsPanelProps {
  onClose: () => void;
  // What the other areas add to the Data section between the version line and "Open download
  // page": the account's "Restart the app" and "Reset All Data", then the updater's button, its
  // note, the release notes and "Repair / reinstall".
  dataSectionExtras?: ReactNode;
}

const rootStyle = () => document.documentElement;

export function SettingsPanel({ onClose, dataSectionExtras }: SettingsPanelProps) {
  const { timers, commands } = useServices();
  const appVersion = useApp((s) => s.appVersion);
  const signedIn = useSession((s) => isSignedIn(s.session));
  const [tab, setTab] = useState<SettingsTab>("General");
  const [draft, setDraft] = useState<SettingsDraft>(() =>
    draftFrom(automationStore.getState().options, preferencesStore.getState()),
  );
  const [saved, setSaved] = useState(false);
  const [bootError, setBootError] = useState("");
  const savedTimer = useRef<unknown>(null);

  useEffect(() => {
    keepMinimizeToTrayDefault();
    const stop = deferStartOnBootQuery(
      timers,
      () => commands.getStartOnBoot(),
      (startOnBoot) => setDraft((d) => ({ ...d, startOnBoot })),
    );
    return () => {
      stop();
      if (savedTimer.current !== null) timers.clearTimeout(savedTimer.current);
    };
  }, [timers, commands]);

  const ddragon = pageConfig().ddragonBaseUrl;
  const changeBackground = (change: Partial<BackgroundSettings>) => {
    const { background, repaint } = editBackground(draft.background, change);
    setDraft((d) => ({ ...d, background }));
    if (repaint) return void applyBackground(rootStyle(), background, ddragon);
    // A custom colour or URL whose preset is not the chosen one is only kept.
    setBackground({ customColor: background.customColor, customImage: background.customImage });
  };

  const toggleStartup = (on: boolean) => {
    setBootError("");
    void toggleStartOnBoot(
      on,
      (enabled) => commands.setStartOnBoot(enabled),
      (startOnBoot, error) => {
        setDraft((d) => ({ ...d, startOnBoot }));
        setBootError(error);
      },
    );
  };

  const save = () => {
    const chosen = savedSettings(draft);
    preferencesStore.setState(chosen.preferences);
    applyBackground(rootStyle(), chosen.background, ddragon);
    setAutomationOptions(chosen.options);
    chooseTheme(chosen.themeKey);
    setSaved(true);
    if (savedTimer.current !== null) timers.clearTimeout(savedTimer.current);
    savedTimer.current = timers.setTimeout(() => setSaved(false), kSavedShownMs);
  };

  const tabs: SettingsTab[] = signedIn
    ? ["General", "Appearance", "Account"]
    : ["General", "Appearance"];
  const shownTab = tabs.includes(tab) ? tab : "General";
  // Each section opens at its top, not at the scroll position the previous one was left at.
  const contentRef = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    if (contentRef.current) contentRef.current.scrollTop = 0;
  }, [shownTab]);

  return (
    <div className="st-panel" data-testid="settings-panel">
      <nav className="st-nav" aria-label="Settings sections">
        <div className="st-nav-title">Settings</div>
        {tabs.map((t) => (
          <button
            key={t}
            type="button"
            className="st-nav-tab"
            aria-current={shownTab === t ? "page" : undefined}
            onClick={() => setTab(t)}
          >
            {t}
          </button>
        ))}
        <div className="st-nav-foot">Brisvane v{appVersion}</div>
      </nav>
      <div className="st-main">
        <div className="st-head">
          <h2 className="st-heading">{shownTab}</h2>
          <button type="button" className="st-close" aria-label="Close settings" onClick={onClose}>
            ✕
          </button>
        </div>
        <div className="st-content" ref={contentRef}>
          {shownTab === "General" && (
            <>
              <ApplicationSection
                draft={draft}
                edit={setDraft}
                bootError={bootError}
                onStartOnBoot={toggleStartup}
                onMinimizeToTray={(minimizeToTray) => {
                  setDraft((d) => ({ ...d, minimizeToTray }));
                  setMinimizeToTray(minimizeToTray);
                }}
              />
              <DataSection appVersion={appVersion} extras={dataSectionExtras} />
            </>
          )}
          {shownTab === "Appearance" && (
            <>
              <ThemeSection
                chosen={draft.themeKey}
                onChoose={(themeKey) => {
                  setDraft((d) => ({ ...d, themeKey }));
                  previewTheme(themeKey);
                }}
              />
              <BackgroundSection
                background={draft.background}
                ddragon={ddragon}
                onChange={changeBackground}
              />
            </>
          )}
          {shownTab === "Account" && (
            <ProfileIconSection
              chosen={draft.iconId}
              onChoose={(iconId) => setDraft((d) => ({ ...d, iconId }))}
            />
          )}
        </div>
        <div className="st-footer">
          {saved && <span className="st-saved">✓ Saved</span>}
          <button type="button" className="btn btn-primary" onClick={save}>
            Save Settings
          </button>
        </div>
      </div>
    </div>
  );
}
