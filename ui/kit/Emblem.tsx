import { useId } from "react";

// The product mark: a faceted gold crest with a rising spark, drawn in the theme's golds.
export function Emblem({ size = 22 }: { size?: number }) {
  const id = useId();
  const face = `${id}-face`;
  const edge = `${id}-edge`;
  return (
    <svg width={size} height={size} viewBox="0 0 32 32" aria-hidden="true" className="emblem">
      <defs>
        <linearGradient id={face} x1="0" y1="0" x2="0" y2="1">
          <stop offset="0" style={{ stopColor: "var(--gold-light)" }} />
          <stop offset="0.55" style={{ stopColor: "var(--gold)" }} />
          <stop offset="1" style={{ stopColor: "var(--gold-dark)" }} />
        </linearGradient>
        <linearGradient id={edge} x1="0" y1="0" x2="1" y2="1">
          <stop offset="0" style={{ stopColor: "var(--gold)" }} />
          <stop offset="1" style={{ stopColor: "var(--gold-dark)" }} />
        </linearGradient>
      </defs>
      <path
        d="M16 1.5 28.5 8v9.2c0 6.3-5 11.2-12.5 13.3C8.5 28.4 3.5 23.5 3.5 17.2V8Z"
        fill="none"
        stroke={`url(#${edge})`}
        strokeWidth="1.6"
        strokeLinejoin="round"
      />
      <path
        d="M16 6.2 24.2 10.4v6.6c0 4.3-3.3 7.7-8.2 9.3-4.9-1.6-8.2-5-8.2-9.3v-6.6Z"
        fill={`url(#${face})`}
        opacity="0.18"
      />
      <path d="M16 7.5 20.6 17.4 16 24.5 11.4 17.4Z" fill={`url(#${face})`} />
      <path d="M16 7.5v17" stroke="var(--bg-darkest)" strokeWidth="0.9" opacity="0.55" />
    </svg>
  );
}
