// An on/off switch button; its look comes from `className` and `<className>-knob` in the caller's
// style sheet, so each area keeps its own size and colours.
export function Switch({
  label,
  checked,
  onChange,
  className,
}: {
  label: string;
  checked: boolean;
  onChange: (on: boolean) => void;
  className: string;
}) {
  return (
    <button
      type="button"
      role="switch"
      className={className}
      aria-checked={checked}
      aria-label={label}
      onClick={() => onChange(!checked)}
    >
      <span className={`${className}-knob`} aria-hidden="true" />
    </button>
  );
}
