import { useEffect, useLayoutEffect, useRef, useState, type ReactNode } from "react";

import { accountCommands } from "../bridge";
// eslint-disable-next-line import-x/no-restricted-paths -- moves to account/ with the settings split
import { signOut } from "../account/session";
import { automationStore, setAutomationOptions } from "../state/automation";
import { pageConfig } from "../lib/page-config";
import { useServices } from "../services/services";
import { playSound } from "../sounds";
import { storage } from "../storage/local";
import { useApp } from "../state/app";
import { isSignedIn, useSession } from "../state/session";
import { themes, type Theme } from "../theme/themes";
import {
  applyBackground,
  cssUrl,
  kBackgroundPresets,
  kCustomColor,
  kCustomImage,
  splashUrl,
  storedBackground,
  type BackgroundSettings,
} from "./background";
import { kOfferedProfileIcons, profileIconUrl } from "./profile-icons";
import { deferStartOnBootQuery, startOnBootMemory, toggleStartOnBoot } from "./start-on-boot";
import { chooseTheme, preferencesStore, previewTheme } from "./user-settings";
import "./settings.css";

type SettingsTab = "General" | "Appearance" | "Account";

export const kSavedShownMs = 2000;

export interface SettingsPanelProps {
  onClose: () => void;
  // The updater's button, its note, the release notes and "Repair / reinstall", shown in the
  // Data section between the version line and "Open download page".
  dataSectionExtras?: ReactNode;
}

const rootStyle = () => document.documentElement;

// "Restart the app": a local sign-out, then the page starts again.
export function restartApp(reload: () => void = () => window.location.reload()): void {
  signOut();
  reload();
}

// "Reset All Data": every local key and both remembered secrets go, then a restart.
export async function resetAllData(
  confirm: (question: string) => boolean = (q) => window.confirm(q),
  reload?: () => void,
): Promise<boolean> {
  if (!confirm("Reset all local data? This cannot be undone.")) return false;
  storage.clearAll();
  await Promise.allSettled([
    accountCommands.setSecret("password", ""),
    accountCommands.setSecret("refresh_token", ""),
  ]);
  restartApp(reload);
  return true;
}

function Row({ label, sub, children }: { label: string; sub?: string; children: ReactNode }) {
  return (
    <div className="st-row">
      <div className="st-row-text">
        <div className="st-row-label">{label}</div>
        {sub && <div className="st-row-sub">{sub}</div>}
      </div>
      <div className="st-row-control">{children}</div>
    </div>
  );
}

function Switch({
  label,
  checked,
  onChange,
}: {
  label: string;
  checked: boolean;
  onChange: (on: boolean) => void;
}) {
  return (
    <button
      type="button"
      role="switch"
      className="st-switch"
      aria-checked={checked}
      aria-label={label}
      onClick={() => onChange(!checked)}
    >
      <span className="st-switch-knob" aria-hidden="true" />
    </button>
  );
}

function ThemeSwatch({ theme }: { theme: Theme }) {
  const p = theme.properties;
  return (
    <span
      className="st-swatch"
      aria-hidden="true"
      style={{ background: `linear-gradient(135deg, ${p["--bg-panel"]}, ${p["--bg-darkest"]})` }}
    >
      <span className="st-swatch-dot" style={{ background: p["--surface-2"] }} />
      <span className="st-swatch-dot" style={{ background: p["--text-primary"] }} />
      <span className="st-swatch-bar" style={{ background: p["--gold"] }} />
    </span>
  );
}

export function SettingsPanel({ onClose, dataSectionExtras }: SettingsPanelProps) {
  const { timers, commands } = useServices();
  const appVersion = useApp((s) => s.appVersion);
  const signedIn = useSession((s) => isSignedIn(s.session));
  const [tab, setTab] = useState<SettingsTab>("General");

  // The edit state, taken from the current values each time the panel opens.
  const [lockDelay, setLockDelay] = useState(
    () => automationStore.getState().options.autoLockDelay,
  );
  const [sound, setSound] = useState(() => automationStore.getState().options.soundEffects);
  const [analytics, setAnalytics] = useState(() => preferencesStore.getState().contributeAnalytics);
  const [themeKey, setThemeKey] = useState(() => preferencesStore.getState().themeKey);
  const [background, setBackground] = useState<BackgroundSettings>(storedBackground);
  const [iconId, setIconId] = useState(() => preferencesStore.getState().profileIconId);
  const [startOnBoot, setStartOnBoot] = useState(
    () => startOnBootMemory.answer ?? storage.startOnBoot.get(),
  );
  const [minimizeToTray, setMinimizeToTray] = useState(() => storage.minimizeToTray.get());
  const [saved, setSaved] = useState(false);
  const [bootError, setBootError] = useState("");
  const savedTimer = useRef<unknown>(null);

  useEffect(() => {
    if (!storage.minimizeToTray.isStored()) storage.minimizeToTray.set(true);
    const stop = deferStartOnBootQuery(
      timers,
      () => commands.getStartOnBoot(),
      (on) => setStartOnBoot(on),
    );
    return () => {
      stop();
      if (savedTimer.current !== null) timers.clearTimeout(savedTimer.current);
    };
  }, [timers, commands]);

  const ddragon = pageConfig().ddragonBaseUrl;
  const changeBackground = (change: Partial<BackgroundSettings>, apply = true) => {
    const next = { ...background, ...change };
    setBackground(next);
    if (apply) applyBackground(rootStyle(), next, ddragon);
    else {
      storage.backgroundCustomColor.set(next.customColor);
      storage.backgroundCustomImage.set(next.customImage);
    }
  };

  const save = () => {
    storage.startOnBoot.set(startOnBoot);
    storage.minimizeToTray.set(minimizeToTray);
    applyBackground(rootStyle(), background, ddragon);
    setAutomationOptions({ autoLockDelay: lockDelay, soundEffects: sound });
    preferencesStore.setState({ contributeAnalytics: analytics, profileIconId: iconId });
    storage.contributeAnalytics.set(analytics);
    chooseTheme(themeKey);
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
  const downloadPageUrl = pageConfig().downloadPageUrl;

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
              <section className="st-section">
                <h3 className="st-section-title">Application</h3>
                <Row label="Run Brisvane on startup" sub="Automatically launch when your PC starts">
                  <Switch
                    label="Run Brisvane on startup"
                    checked={startOnBoot}
                    onChange={(on) => {
                      setBootError("");
                      void toggleStartOnBoot(
                        on,
                        (enabled) => commands.setStartOnBoot(enabled),
                        (shown, error) => {
                          setStartOnBoot(shown);
                          setBootError(error);
                        },
                      );
                    }}
                  />
                </Row>
                <Row
                  label="Minimize to system tray"
                  sub="Pressing close keeps the app running in the background"
                >
                  <Switch
                    label="Minimize to system tray"
                    checked={minimizeToTray}
                    onChange={(on) => {
                      setMinimizeToTray(on);
                      storage.minimizeToTray.set(on);
                    }}
                  />
                </Row>
                {bootError !== "" && (
                  <div className="st-error" role="alert">
                    {bootError}
                  </div>
                )}
                <Row label="Sound effects" sub="Play sounds on lock, ban, and match found">
                  <Switch label="Sound effects" checked={sound} onChange={setSound} />
                </Row>
                <Row
                  label="Improve smart bans"
                  sub="Share anonymous draft stats so future ban suggestions get smarter"
                >
                  <Switch label="Improve smart bans" checked={analytics} onChange={setAnalytics} />
                </Row>
                {sound && (
                  <div className="st-test-sounds">
                    <button
                      type="button"
                      className="btn btn-small"
                      onClick={() => playSound("lock")}
                    >
                      Test Lock
                    </button>
                    <button
                      type="button"
                      className="btn btn-small"
                      onClick={() => playSound("match-found")}
                    >
                      Test Match
                    </button>
                    <button
                      type="button"
                      className="btn btn-small"
                      onClick={() => playSound("ban")}
                    >
                      Test Ban
                    </button>
                  </div>
                )}
                <Row label="Auto-lock delay" sub="Wait before locking to appear more human (0–20s)">
                  <div className="st-stepper">
                    <button
                      type="button"
                      className="btn btn-small"
                      aria-label="Shorter lock delay"
                      disabled={lockDelay <= 0}
                      onClick={() => setLockDelay((d) => Math.max(0, d - 1))}
                    >
                      −
                    </button>
                    <span className="st-stepper-value" data-testid="lock-delay-value">
                      {lockDelay}s
                    </span>
                    <button
                      type="button"
                      className="btn btn-small"
                      aria-label="Longer lock delay"
                      disabled={lockDelay >= 20}
                      onClick={() => setLockDelay((d) => Math.min(20, d + 1))}
                    >
                      +
                    </button>
                  </div>
                </Row>
              </section>
              <section className="st-section">
                <h3 className="st-section-title">Data</h3>
                <div className="st-data-version">⚔ Brisvane {appVersion}</div>
                <div className="st-data-actions">
                  <button type="button" className="btn" onClick={() => restartApp()}>
                    Restart the app
                  </button>
                  <button
                    type="button"
                    className="btn st-danger"
                    onClick={() => void resetAllData()}
                  >
                    Reset All Data
                  </button>
                </div>
                {dataSectionExtras}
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
              </section>
            </>
          )}
          {shownTab === "Appearance" && (
            <>
              <section className="st-section">
                <h3 className="st-section-title">Theme</h3>
                <div className="st-theme-grid">
                  {themes.map((theme) => (
                    <button
                      key={theme.key}
                      type="button"
                      className="st-theme"
                      aria-pressed={themeKey === theme.key}
                      data-theme-key={theme.key}
                      onClick={() => {
                        setThemeKey(theme.key);
                        previewTheme(theme.key);
                      }}
                    >
                      <ThemeSwatch theme={theme} />
                      <span>{theme.name}</span>
                    </button>
                  ))}
                </div>
              </section>
              <section className="st-section">
                <h3 className="st-section-title">Background</h3>
                <div className="st-bg-grid">
                  {kBackgroundPresets.map((preset) => {
                    const url = splashUrl(ddragon, preset);
                    return (
                      <button
                        key={preset.key}
                        type="button"
                        className="st-bg"
                        aria-pressed={background.preset === preset.key}
                        onClick={() => changeBackground({ preset: preset.key })}
                      >
                        <span
                          className="st-bg-preview"
                          aria-hidden="true"
                          style={
                            url
                              ? {
                                  backgroundImage: cssUrl(url),
                                  backgroundPosition: preset.position,
                                }
                              : {}
                          }
                        />
                        <span>{preset.name}</span>
                      </button>
                    );
                  })}
                </div>
                <Row label="Custom color">
                  <input
                    type="color"
                    aria-label="Custom color"
                    value={background.customColor}
                    onChange={(e) =>
                      changeBackground(
                        { customColor: e.target.value },
                        background.preset === kCustomColor,
                      )
                    }
                  />
                  <button
                    type="button"
                    className="btn btn-small"
                    onClick={() => changeBackground({ preset: kCustomColor })}
                  >
                    Use
                  </button>
                </Row>
                <Row label="Custom image URL">
                  <input
                    className="st-text"
                    type="url"
                    aria-label="Custom image URL"
                    placeholder="https://..."
                    value={background.customImage}
                    onChange={(e) =>
                      changeBackground(
                        { customImage: e.target.value },
                        background.preset === kCustomImage,
                      )
                    }
                  />
                  <button
                    type="button"
                    className="btn btn-small"
                    onClick={() => changeBackground({ preset: kCustomImage })}
                  >
                    Use
                  </button>
                </Row>
                <Row label="Watermark strength">
                  <input
                    type="range"
                    className="st-range"
                    min={0}
                    max={55}
                    aria-label="Watermark strength"
                    value={Number(background.opacity)}
                    onChange={(e) => changeBackground({ opacity: Number(e.target.value) })}
                  />
                  <span className="st-range-value">{background.opacity}%</span>
                </Row>
                <Row label="Blur">
                  <input
                    type="range"
                    className="st-range"
                    min={0}
                    max={30}
                    aria-label="Blur"
                    value={Number(background.blur)}
                    onChange={(e) => changeBackground({ blur: Number(e.target.value) })}
                  />
                  <span className="st-range-value">{background.blur}px</span>
                </Row>
              </section>
            </>
          )}
          {shownTab === "Account" && (
            <section className="st-section">
              <h3 className="st-section-title">Profile Icon</h3>
              <div className="st-icon-grid">
                {kOfferedProfileIcons.map((id) => (
                  <ProfileIconChoice
                    key={id}
                    id={id}
                    chosen={iconId === id}
                    onChoose={() => setIconId(id)}
                  />
                ))}
              </div>
            </section>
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

function ProfileIconChoice({
  id,
  chosen,
  onChoose,
}: {
  id: number;
  chosen: boolean;
  onChoose: () => void;
}) {
  const [failed, setFailed] = useState(false);
  const url = profileIconUrl(id);
  if (failed || url === null) return null;
  return (
    <button
      type="button"
      className="st-icon"
      aria-pressed={chosen}
      aria-label={`Profile icon ${id}`}
      onClick={onChoose}
    >
      <img src={url} alt="" onError={() => setFailed(true)} />
    </button>
  );
}
