import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "../theme/theme.css";
import { missingNativeSide } from "../native";
import { App, routeOfThisPage } from "./App";
import { NativeSideMissing } from "./NativeSideMissing";
import { installDragRegions } from "./dragRegions";

const root = document.getElementById("root");
if (!root) throw new Error("page has no #root element");
installDragRegions();
const missing = missingNativeSide(window);
createRoot(root).render(
  <StrictMode>{missing === null ? <App route={routeOfThisPage()} /> : <NativeSideMissing message={missing} />}</StrictMode>,
);
