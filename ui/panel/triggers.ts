import { listen } from "../native";
import { autoReply } from "./autoReply";
import type { PanelController } from "./panelController";

function textOf(payload: unknown): string {
  const text = (payload as { text?: unknown } | null)?.text;
  return typeof text === "string" ? text : "";
}

/** Registers the panel page's three event listeners; returns the function that removes them. */
export function listenToTriggers(panel: PanelController): () => void {
  const stops = [
    listen("panel://open", (payload) => void panel.open(payload)),
    listen("live://fan-message", (payload) => panel.liveMessage(textOf(payload))),
    listen("infloww://fan-message", (payload) => void autoReply(textOf(payload))),
  ];
  return () => stops.forEach((stop) => stop());
}
