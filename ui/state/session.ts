import { useStore } from "zustand";
import { createStore } from "zustand/vanilla";

// The signed-in account; "signed in" means a uid is held. Empty for a guest.
export interface Session {
  email: string;
  isAdmin: boolean;
  idToken: string;
  uid: string;
  username: string;
  refreshToken: string;
  needsUsername: boolean;
}

export const kGuestSession: Session = {
  email: "",
  isAdmin: false,
  idToken: "",
  uid: "",
  username: "",
  refreshToken: "",
  needsUsername: false,
};

export interface SessionStore {
  session: Session;
  // The address of the account this page registered, lower-cased, until that account's first
  // sign-in; "" when none.
  registeredEmail: string;
  // A word about the account for the player, shown by the account menu's button until the menu
  // is next opened; "" when there is none.
  accountNotice: string;
}

export const sessionStore = createStore<SessionStore>()(() => ({
  session: kGuestSession,
  registeredEmail: "",
  accountNotice: "",
}));

export const isSignedIn = (session: Session) => session.uid !== "";

export function useSession<T>(select: (state: SessionStore) => T): T {
  return useStore(sessionStore, select);
}
