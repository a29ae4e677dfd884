import { themes, type Theme } from "../theme/themes";
import { GridSection, type ChoiceProps } from "./controls";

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

// Appearance › Theme: the six themes, the chosen one marked.
export function ThemeSection({ chosen, onChoose }: ChoiceProps<string>) {
  return (
    <GridSection title="Theme" grid="st-theme-grid">
      {themes.map((theme) => (
        <button
          key={theme.key}
          type="button"
          className="st-theme"
          aria-pressed={chosen === theme.key}
          data-theme-key={theme.key}
          onClick={() => onChoose(theme.key)}
        >
          <ThemeSwatch theme={theme} />
          <span>{theme.name}</span>
        </button>
      ))}
    </GridSection>
  );
}
