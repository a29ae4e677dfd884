// The champion catalogue: names, Data Dragon keys and version, cached icons, portraits.
//
//   useCatalogue(selector)      the store: `version`, `names` (the grid's source, locale order
//                               after the first merge), `keys`, `localArt`; catalogueStore outside React
//   iconKey(name)               key from the name alone (slots, chips, details, voice lines)
//   championKey(name, keys)     Data Dragon's key first, then iconKey (grid)
//   useChampionIconUrl(name)    Data Dragon square icon by iconKey, for slots and chips
//                               (championIconUrl(name) outside React)
//   <ChampionPortrait name/>    grid art: cached file -> Data Dragon icon -> first letter
//   preloadPortraits(names)     off-screen loads in grid order; returns the cancel
//   usePreloadPortraits(names, open)   the same as a hook for the picker
//   mergeNames(...lists)        trim, drop empty and duplicate names, locale order
//   loadCatalogue / startArtCache      started once by boot; each returns its teardown
export { artCacheKey, championKey, iconKey } from "./keys";
export { kAlwaysPresentNames, kBuiltInChampionNames, mergeNames } from "./names";
export {
  catalogueStore,
  kDefaultDdragonVersion,
  loadCatalogue,
  useCatalogue,
  type CatalogueState,
  type CatalogueStore,
} from "./catalogue";
export { startArtCache } from "./art-cache";
export { championIconUrl, portraitUrls, preloadPortraits, type PortraitUrls } from "./portrait";
export { ChampionPortrait, type ChampionPortraitProps } from "./ChampionPortrait";
export { useChampionIconUrl, usePreloadPortraits } from "./hooks";
