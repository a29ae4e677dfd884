import { EventHub } from "./events";

// The page's single event hub: window.__brisvaneReceive and every transport deliver into it.
export const eventHub = new EventHub();
