import { useEffect } from "react";

import "./App.css";
import { boot } from "./boot";
import { StatusPanel } from "./StatusPanel";
import { TitleBar } from "./TitleBar";

export function App() {
  useEffect(() => boot(), []);
  return (
    <div className="app-frame">
      <TitleBar />
      <main className="app-main">
        <StatusPanel />
      </main>
    </div>
  );
}
