// The search field takes the focus a moment after the picker opens; a player who starts typing
// at once must not lose the first letters. Until then the picker keeps what was typed and hands it
// to the search.

export interface KeyPress {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
}

// What a key press does to the text typed so far: a printable character is added, Backspace takes
// the last one away; anything else (a shortcut, Escape, Tab, an arrow) is not typing and is left
// to the page (null).
export function typeInto(text: string, press: KeyPress): string | null {
  if (press.ctrlKey || press.metaKey || press.altKey) return null;
  if (press.key === "Backspace") return text.slice(0, -1);
  // Printable keys are named by the one character they type ("a", "É", " "); others by a word.
  if ([...press.key].length === 1) return text + press.key;
  return null;
}

// Whether the focus is somewhere the player types into already, which then keeps the keys.
export function isTypingTarget(element: Element | null): boolean {
  if (element === null) return false;
  if (element instanceof HTMLTextAreaElement) return true;
  if (element instanceof HTMLInputElement) {
    return !["button", "checkbox", "radio", "range", "submit", "reset"].includes(element.type);
  }
  return element instanceof HTMLElement && element.isContentEditable === true;
}

// Keeps the keys typed from now until the returned function is called; that function stops
// keeping them and returns the text they typed ("" when none).
export function keepEarlyKeys(doc: Document): () => string {
  let typed = "";
  const onKey = (e: KeyboardEvent) => {
    if (isTypingTarget(doc.activeElement)) return;
    const next = typeInto(typed, e);
    if (next === null) return;
    // Not a button press (Space on the slot just clicked) nor a scroll: it is the search's text.
    e.preventDefault();
    typed = next;
  };
  doc.addEventListener("keydown", onKey, true);
  return () => {
    doc.removeEventListener("keydown", onKey, true);
    return typed;
  };
}
