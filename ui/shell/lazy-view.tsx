import { lazy, Suspense, type ComponentType, type FunctionComponent } from "react";

// A screen (without props) that is not on show when the page starts, loaded the first time it is
// shown or preloaded. Its code stays out of the start bundle, so the page parses and evaluates
// less before its first paint. Until the code has arrived (a few milliseconds: it is served from
// memory) the place stays empty, as it would be with nothing to show; once it has, the screen
// renders at once, like any other.
//
//   const Picker = lazyView(() => import("../dashboard/picker/ChampionPicker"), "ChampionPicker");
//   await Picker.preload();
export type LazyView = FunctionComponent & { preload(): Promise<void> };

export function lazyView<K extends string>(
  load: () => Promise<Record<K, ComponentType>>,
  name: K,
): LazyView {
  let loaded: ComponentType | null = null;
  let loading: Promise<ComponentType> | null = null;
  const fetchView = () => {
    // A failed load is forgotten, so the next showing tries again.
    loading ??= load().then(
      (module) => (loaded = module[name]),
      (error: unknown) => {
        loading = null;
        throw error;
      },
    );
    return loading;
  };
  const Suspended = lazy(async () => ({ default: await fetchView() }));
  function View() {
    const Loaded = loaded;
    if (Loaded) return <Loaded />;
    return (
      <Suspense fallback={null}>
        <Suspended />
      </Suspense>
    );
  }
  View.displayName = `lazyView(${name})`;
  View.preload = () => fetchView().then(() => undefined);
  return View;
}
