import { pickerStore } from "../../dashboard/picker/picker-store";
import { roleAutoPickStore } from "../../dashboard/role-auto-pick";
import { appStore } from "../../state/app";
import { draftStore } from "../../state/draft";
import { preferencesStore } from "../../state/settings";
import { setupStore } from "../../state/setup";
import { themeFor } from "../../theme/themes";
import { storage } from "../../storage/local";

// The stores and local storage meet here and nowhere else: boot restores every stored value
// into its store once, and from then on each stored key has one writer, a subscription to the
// store value it mirrors, written on every change. The Riot account's settings are the one
// delayed write; they belong to the account switch (riot-account.ts).

export function hydrateStores(): void {
  appStore.setState((state) => ({
    riotName: storage.summonerName.get(),
    riotTag: storage.tagLine.get(),
    selfRegion: storage.selfRegion.get(),
    forcedUpdate: { ...state.forcedUpdate, remindersUsed: storage.updateWarnings.get() },
  }));
  draftStore.getState().restore({
    roleProfiles: storage.roleProfiles.get(),
    queueProfileMap: storage.queueProfileMap.get(),
  });
  setupStore.setState({ setupDone: storage.setupComplete.get(null) });
  roleAutoPickStore.setState({ enabled: storage.roleAutoPick.get() });
  pickerStore.setState({ champOrder: storage.champOrder.get() });
  preferencesStore.setState({
    themeKey: themeFor(storage.theme.get()).key,
    contributeAnalytics: storage.contributeAnalytics.get(),
    startOnBoot: storage.startOnBoot.get(),
    minimizeToTray: storage.minimizeToTray.isStored() ? storage.minimizeToTray.get() : null,
    background: storage.background.get(),
  });
}

// Calls `write` with the selected value whenever it changes (by identity).
function mirror<S, V>(
  store: { subscribe(listener: (state: S, previous: S) => void): () => void },
  select: (state: S) => V,
  write: (value: V) => void,
): () => void {
  return store.subscribe((state, previous) => {
    const value = select(state);
    if (value !== select(previous)) write(value);
  });
}

export function startPersistence(): () => void {
  const stops = [
    mirror(appStore, (s) => s.selfRegion, storage.selfRegion.set),
    mirror(
      appStore,
      (s) => s.forcedUpdate.remindersUsed,
      (used) => (used === 0 ? storage.updateWarnings.clear() : storage.updateWarnings.set(used)),
    ),
    mirror(draftStore, (s) => s.queueProfileMap, storage.queueProfileMap.set),
    mirror(draftStore, (s) => s.roleProfiles, storage.roleProfiles.set),
    mirror(roleAutoPickStore, (s) => s.enabled, storage.roleAutoPick.set),
    mirror(pickerStore, (s) => s.champOrder, storage.champOrder.set),
    mirror(preferencesStore, (s) => s.contributeAnalytics, storage.contributeAnalytics.set),
    mirror(preferencesStore, (s) => s.startOnBoot, storage.startOnBoot.set),
    mirror(
      preferencesStore,
      (s) => s.minimizeToTray,
      (on) => {
        if (on !== null) storage.minimizeToTray.set(on);
      },
    ),
    mirror(preferencesStore, (s) => s.background.preset, storage.backgroundPreset.set),
    mirror(preferencesStore, (s) => s.background.opacity, storage.backgroundOpacity.set),
    mirror(preferencesStore, (s) => s.background.blur, storage.backgroundBlur.set),
    mirror(preferencesStore, (s) => s.background.customColor, storage.backgroundCustomColor.set),
    mirror(preferencesStore, (s) => s.background.customImage, storage.backgroundCustomImage.set),
    mirror(
      setupStore,
      (s) => s.finishedFor,
      (finished) => {
        if (finished) storage.setupComplete.set(finished.puuid);
      },
    ),
  ];
  return () => stops.forEach((stop) => stop());
}
