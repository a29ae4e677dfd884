import { lazy, Suspense, type ComponentType, type FunctionComponent } from "react";

// A screen that is not on show when the page starts, loaded the first time it is shown or
// preloaded. Its code stays out of the start bundle, so the page parses and evaluates less before
// its first paint and holds no code for screens never opened. Until the code has arrived (a few
// milliseconds: it is served from memory) the place stays empty, as it would be with nothing to
// show; once it has, the screen renders at once, like any other.
//
//   const Picker = lazyView(() => import("../dashboard/picker/ChampionPicker"), "ChampionPicker");
//   await Picker.preload();
export type LazyView<P extends object = object> = FunctionComponent<P> & {
  preload(): Promise<void>;
};

export function lazyView<K extends string, P extends object = object>(
  load: () => Promise<Record<K, ComponentType<P>>>,
  name: K,
): LazyView<P> {
  let loaded: ComponentType<P> | null = null;
  let loading: Promise<ComponentType<P>> | null = null;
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
  const Suspended = lazy(async () => ({ default: await fetchView() })) as ComponentType<P>;
  function View(props: P) {
    const Loaded = loaded;
    if (Loaded) return <Loaded {...props} />;
    return (
      <Suspense fallback={null}>
        <Suspended {...props} />
      </Suspense>
    );
  }
  View.displayName = `lazyView(${name})`;
  View.preload = () => fetchView().then(() => undefined);
  return View;
}
