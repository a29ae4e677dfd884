import type { View } from "../state/app";

export interface AnnouncementDocument {
  message: string;
  id: string;
  audience: string;
  targetUids: string[];
}

export interface Viewer {
  uid: string; // "" for a guest
  isAdmin: boolean;
}

const stringField = (fields: Record<string, unknown>, name: string): string | null => {
  const value = (fields[name] as { stringValue?: unknown } | undefined)?.stringValue;
  return typeof value === "string" ? value : null;
};

// The announcement document in the document store's typed-value encoding.
export function parseAnnouncement(document: unknown): AnnouncementDocument {
  const raw = (document as { fields?: unknown } | null)?.fields;
  const fields = typeof raw === "object" && raw !== null ? (raw as Record<string, unknown>) : {};
  const values = (fields["target_uids"] as { arrayValue?: { values?: unknown } } | undefined)
    ?.arrayValue?.values;
  const targetUids = Array.isArray(values)
    ? values
        .map((v) => (v as { stringValue?: unknown } | null)?.stringValue)
        .filter((v): v is string => typeof v === "string")
    : [];
  return {
    message: (stringField(fields, "message") ?? "").trim(),
    id: stringField(fields, "id") ?? "",
    audience: stringField(fields, "audience") ?? "all",
    targetUids,
  };
}

// "users" reaches the signed-in accounts it lists, "admin" administrators only; "all" and any
// audience this program does not know reach everyone.
export function audienceIncludes(announcement: AnnouncementDocument, viewer: Viewer): boolean {
  switch (announcement.audience) {
    case "users":
      return viewer.uid !== "" && announcement.targetUids.includes(viewer.uid);
    case "admin":
      return viewer.isAdmin;
    default:
      return true;
  }
}

// The identity a dismissal is remembered under: the document's id, else the message itself, so
// that an announcement without an id shows again when its text changes.
export function announcementIdentity(announcement: AnnouncementDocument): string {
  return announcement.id !== "" ? announcement.id : announcement.message;
}

// What a poll shows, or null: nothing for an empty message or a viewer outside the audience.
export function announcementFor(
  document: unknown,
  viewer: Viewer,
): { message: string; identity: string } | null {
  const announcement = parseAnnouncement(document);
  if (announcement.message === "" || !audienceIncludes(announcement, viewer)) return null;
  return { message: announcement.message, identity: announcementIdentity(announcement) };
}

export interface AnnouncementMoment {
  shown: boolean; // a poll found one not yet dismissed
  text: string;
  bootReady: boolean;
  signInOpen: boolean;
  view: View;
}

// Whether the announcement card is drawn now. It waits while the player is signing in (the
// sign-in dialog, the e-mail code and username screens) rather than cover the field they type
// into, and shows once that is done.
export function announcementOnShow(moment: AnnouncementMoment): boolean {
  const signingIn = moment.signInOpen || moment.view !== "app";
  return moment.shown && moment.bootReady && moment.text !== "" && !signingIn;
}
