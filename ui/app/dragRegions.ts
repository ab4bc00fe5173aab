import { appWindow } from "../native";

const NEVER_DRAGS = ".no-drag, button, input, textarea, select, a, [contenteditable='true']";

/** Whether a press on this element should move the window: inside a "drag" region and not on a control. */
export function startsWindowDrag(target: EventTarget | null): boolean {
  if (!(target instanceof Element)) return false;
  const region = target.closest(".drag");
  if (!region) return false;
  const exempt = target.closest(NEVER_DRAGS);
  return exempt === null || !region.contains(exempt);
}

/** Lets the user move a window by any element marked "drag" (the panel's header). Returns the remover. */
export function installDragRegions(doc: Document = document): () => void {
  const onMouseDown = (event: MouseEvent) => {
    if (event.button !== 0 || event.detail > 1 || !startsWindowDrag(event.target)) return;
    event.preventDefault();
    appWindow.startDragging().catch((error: unknown) => console.warn("window drag failed:", error));
  };
  doc.addEventListener("mousedown", onMouseDown);
  return () => doc.removeEventListener("mousedown", onMouseDown);
}
