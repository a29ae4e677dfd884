// The page is designed in League's own face and, where that is missing, in Windows' interface
// face. A family that is not installed costs the web view a font lookup for every size and weight
// the page uses, and on a system without either face those misses took about 200 ms of the
// first frame. So the page looks once which of them are installed, and names only those.
export const kUiFontFamilies: readonly string[] = ["Spiegel", "Segoe UI"];

const kGenericFallback = "sans-serif";

// The CSS font-family value: the installed ones of `families` in order, then the generic family.
export function uiFontStack(
  families: readonly string[],
  installed: (family: string) => boolean,
): string {
  return [...families.filter(installed).map((f) => JSON.stringify(f)), kGenericFallback].join(", ");
}

export interface TextMeasurer {
  font: string;
  measureText(text: string): { width: number };
}

// Whether a family is installed, told by the width of a sample: a missing family falls back to
// the generic one named after it and measures exactly as that does, while the sample's mix of
// wide and narrow letters never comes out at a fixed-pitch width in an interface face.
export function installedByMeasure(measurer: TextMeasurer): (family: string) => boolean {
  const sample = "mmmmmmmmmmlli WQ@#";
  const width = (font: string) => {
    measurer.font = `72px ${font}`;
    return measurer.measureText(sample).width;
  };
  const fixedPitch = width("monospace");
  return (family) => width(`${JSON.stringify(family)}, monospace`) !== fixedPitch;
}

// Puts the stack on the root as --font-ui (global.css reads it), unless it is there already (a
// stack kept from the last run): the page's text is then not styled again for nothing. Without a
// canvas to measure with, the root keeps what it has, or the style sheet's own full list.
export function applyUiFont(root: HTMLElement): void {
  const measurer = root.ownerDocument.createElement("canvas").getContext("2d");
  if (!measurer) return;
  const stack = uiFontStack(kUiFontFamilies, installedByMeasure(measurer));
  if (root.style.getPropertyValue("--font-ui") !== stack)
    root.style.setProperty("--font-ui", stack);
}
