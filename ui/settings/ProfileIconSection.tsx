import { useState } from "react";

import { GridSection, type ChoiceProps } from "./controls";
import { kOfferedProfileIcons, profileIconUrl } from "./profile-icons";

// Account › Profile Icon: the offered icons, the chosen one marked; one that fails to load goes.
export function ProfileIconSection({ chosen, onChoose }: ChoiceProps<number>) {
  return (
    <GridSection title="Profile Icon" grid="st-icon-grid">
      {kOfferedProfileIcons.map((id) => (
        <ProfileIconChoice key={id} id={id} chosen={chosen === id} onChoose={() => onChoose(id)} />
      ))}
    </GridSection>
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
