import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "../theme/theme.css";
import { App, routeOfThisPage } from "./App";
import { installDragRegions } from "./dragRegions";

const root = document.getElementById("root");
if (!root) throw new Error("page has no #root element");
installDragRegions();
createRoot(root).render(
  <StrictMode>
    <App route={routeOfThisPage()} />
  </StrictMode>,
);
