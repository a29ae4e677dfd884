// The one place the dashboard and the picker report smart-ban events: a start of the automation
// and a ban chosen by hand. The events are analytics for the maker's ban suggestions; recording
// them needs the signed-in account, the device ID and the "Improve smart bans" setting, none of
// which the page has yet. Until the recording command and that setting exist, an event is built
// and handed to the page's sink (see the page services), which keeps nothing and sends nothing: sending without the
// player's consent setting would be wrong, so the safe default is silence.

export type SmartBanEventType = "automation_started" | "manual_ban_selected";

export interface SmartBanEvent {
  eventType: SmartBanEventType;
  fields: { pickChampion?: string; banChampion: string; source: string };
}

export type SmartBanSink = (event: SmartBanEvent) => void;

// A failing sink must never disturb the start or the choice that caused the event.
function send(sink: SmartBanSink, event: SmartBanEvent): void {
  try {
    sink(event);
  } catch (error) {
    console.error("Smart-ban event failed", error);
  }
}

export const smartBanEvents = {
  automationStarted: (sink: SmartBanSink, pickChampion: string, banChampion: string) =>
    send(sink, {
      eventType: "automation_started",
      fields: { pickChampion, banChampion, source: "draft_plan" },
    }),
  manualBanSelected: (
    sink: SmartBanSink,
    banChampion: string,
    slot: "ban_champ" | "ban_backup" | "ban_third",
  ) =>
    send(sink, {
      eventType: "manual_ban_selected",
      fields: { banChampion, source: kBanSlotSource[slot] },
    }),
};

// The event names a slot by its picker key, not by the draft profile's member name.
const kBanSlotSource = { ban_champ: "ban", ban_backup: "ban_backup", ban_third: "ban_third" };
