// The one place the dashboard and the picker report smart-ban events: a start of the automation
// and a ban chosen by hand. The events are analytics for the maker's ban suggestions; the page's
// sink (companion/smart-ban.ts) adds the base fields and sends them only while the player has
// "Improve smart bans" on.

export type SmartBanEventType =
  | "automation_started"
  | "manual_ban_selected"
  | "suggested_ban_accepted"
  | "smart_ban_analysis"
  | "match_result";

export interface SmartBanEvent {
  eventType: SmartBanEventType;
  // The event's own fields; the sender lays them over the base fields.
  fields: {
    pickChampion?: string;
    banChampion: string;
    source: string;
    [field: string]: string | number | undefined;
  };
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
  send,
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
