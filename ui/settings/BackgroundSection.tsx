import type { ReactNode } from "react";

import {
  cssUrl,
  kBackgroundPresets,
  kCustomColor,
  kCustomImage,
  splashUrl,
  type BackgroundSettings,
} from "./background";
import { Row, Section } from "./controls";

export interface BackgroundSectionProps {
  background: BackgroundSettings;
  ddragon: string;
  onChange: (change: Partial<BackgroundSettings>) => void;
}

// A custom value's field and the "Use" that makes it the preset.
function UseRow({
  label,
  onUse,
  children,
}: {
  label: string;
  onUse: () => void;
  children: ReactNode;
}) {
  return (
    <Row label={label}>
      {children}
      <button type="button" className="btn btn-small" onClick={onUse}>
        Use
      </button>
    </Row>
  );
}

const kSliders = [
  { label: "Watermark strength", member: "opacity", max: 55, unit: "%" },
  { label: "Blur", member: "blur", max: 30, unit: "px" },
] as const;

function SliderRow({
  label,
  max,
  value,
  unit,
  onChange,
}: {
  label: string;
  max: number;
  value: string | number;
  unit: string;
  onChange: (value: number) => void;
}) {
  return (
    <Row label={label}>
      <input
        type="range"
        className="st-range"
        min={0}
        max={max}
        aria-label={label}
        value={Number(value)}
        onChange={(e) => onChange(Number(e.target.value))}
      />
      <span className="st-range-value">
        {value}
        {unit}
      </span>
    </Row>
  );
}

// Appearance › Background: the presets, the custom colour and image, strength and blur.
export function BackgroundSection({ background, ddragon, onChange }: BackgroundSectionProps) {
  return (
    <Section title="Background">
      <div className="st-bg-grid">
        {kBackgroundPresets.map((preset) => {
          const url = splashUrl(ddragon, preset);
          return (
            <button
              key={preset.key}
              type="button"
              className="st-bg"
              aria-pressed={background.preset === preset.key}
              onClick={() => onChange({ preset: preset.key })}
            >
              <span
                className="st-bg-preview"
                aria-hidden="true"
                style={
                  url ? { backgroundImage: cssUrl(url), backgroundPosition: preset.position } : {}
                }
              />
              <span>{preset.name}</span>
            </button>
          );
        })}
      </div>
      <UseRow label="Custom color" onUse={() => onChange({ preset: kCustomColor })}>
        <input
          type="color"
          aria-label="Custom color"
          value={background.customColor}
          onChange={(e) => onChange({ customColor: e.target.value })}
        />
      </UseRow>
      <UseRow label="Custom image URL" onUse={() => onChange({ preset: kCustomImage })}>
        <input
          className="st-text"
          type="url"
          aria-label="Custom image URL"
          placeholder="https://..."
          value={background.customImage}
          onChange={(e) => onChange({ customImage: e.target.value })}
        />
      </UseRow>
      {kSliders.map(({ label, member, max, unit }) => (
        <SliderRow
          key={member}
          label={label}
          max={max}
          value={background[member]}
          unit={unit}
          onChange={(value) => onChange({ [member]: value })}
        />
      ))}
    </Section>
  );
}
