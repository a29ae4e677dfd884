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
}

export const sessionStore = createStore<SessionStore>()(() => ({ session: kGuestSession }));

export const isSignedIn = (session: Session) => session.uid !== "";

export function useSession<T>(select: (state: SessionStore) => T): T {
  return useStore(sessionStore, select);
}
