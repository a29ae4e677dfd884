import {
  render as renderInDocument,
  type RenderOptions,
  type RenderResult,
} from "@testing-library/react";
import type { ReactElement, ReactNode } from "react";

import { ServicesProvider } from "../services/services";
import { pageServices } from "../shell/app/page-services";

// The page's own services (the commands over whatever transport the test installed, the
// browser's timers and clocks), as App hands them to every component.
const kPageServices = pageServices();

function WithPageServices({ children }: { children: ReactNode }) {
  return <ServicesProvider services={kPageServices}>{children}</ServicesProvider>;
}

// Renders a component alone, inside the provider the page would have put around it.
export function render(ui: ReactElement, options: RenderOptions = {}): RenderResult {
  return renderInDocument(ui, { wrapper: WithPageServices, ...options });
}
