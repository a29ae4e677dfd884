// Sent on the window once an operator has saved a new Riot key: the screens that read the Riot
// web API through it drop or reload what they read with the old one.
export const kRiotKeyUpdatedEvent = "riot-key-updated";
