import { compareChampionNames } from "../../champions/name-order";
import { championClasses, type ChampionClass } from "./champion-classes";

// Which champions the picker grid shows, in which order, and how a drag changes the player's own
// order. The catalogue's list arrives already in the locale's text order.

export type SortMode = "alpha" | "role";

export interface GridQuery {
  search: string;
  classFilter: ChampionClass | null;
  sortMode: SortMode;
  champOrder: readonly string[];
}

function roleSortKey(name: string): string {
  // "~" sorts after every class name, so champions without classes come last.
  return championClasses(name)[0] ?? "~";
}

export function gridOrder(names: readonly string[], query: GridQuery): string[] {
  const needle = query.search.trim().toLowerCase();
  let shown = needle ? names.filter((n) => n.toLowerCase().includes(needle)) : [...names];
  const filter = query.classFilter;
  if (filter) shown = shown.filter((n) => championClasses(n).includes(filter));

  if (query.sortMode === "role") {
    return shown.sort((a, b) => {
      const ka = roleSortKey(a);
      const kb = roleSortKey(b);
      return ka === kb ? compareChampionNames(a, b) : ka < kb ? -1 : 1;
    });
  }
  // The player's order applies only to the full, unfiltered grid; a search or filter shows the
  // plain alphabetical list so the result is predictable.
  if (query.champOrder.length > 0 && !filter && !needle) {
    const position = new Map(query.champOrder.map((name, i) => [name, i]));
    const last = query.champOrder.length;
    return shown.sort((a, b) => {
      const pa = position.get(a) ?? last;
      const pb = position.get(b) ?? last;
      return pa === pb ? compareChampionNames(a, b) : pa - pb;
    });
  }
  return shown;
}

export interface GridCell {
  name: string;
  hidden: boolean;
}

// Every champion as a cell of the grid, the ones `gridOrder` shows in its order and the others
// hidden among them. The cells keep the order of the unfiltered grid the query draws from, so a
// keystroke or a class filter only hides and shows cards and never moves one in the document
// (moving a card makes the browser style and lay it out afresh); the shown cells still come in
// grid order, and so does the focus.
export function gridCells(names: readonly string[], query: GridQuery): GridCell[] {
  const order = gridOrder(names, query);
  const filtered = query.search.trim() !== "" || query.classFilter !== null;
  const base = gridOrder(names, {
    search: "",
    classFilter: null,
    sortMode: query.sortMode,
    champOrder: filtered ? [] : query.champOrder,
  });
  const shown = new Set(order);
  return base.map((name) => ({ name, hidden: !shown.has(name) }));
}

// Dropping `dragged` on `target`: the full order (stored order, then every other catalogue name)
// loses `dragged`, which is inserted where `target` stood before the removal.
export function reorderChampions(
  order: readonly string[],
  catalogue: readonly string[],
  dragged: string,
  target: string,
): string[] | null {
  if (dragged === target) return null;
  const listed = new Set(order);
  const full = [...order, ...catalogue.filter((n) => !listed.has(n))];
  const targetIndex = full.indexOf(target);
  if (targetIndex < 0 || !full.includes(dragged)) return null;
  const without = full.filter((n) => n !== dragged);
  without.splice(targetIndex, 0, dragged);
  return without;
}
