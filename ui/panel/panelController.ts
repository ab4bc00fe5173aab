import { createBusyGuard } from "../app/busyGuard";
import { errorText, invoke, type PanelOpenPayload } from "../native";
import { listCreators, sendFeedback, suggestReplies, type CreatorSummary, type PpvHint, type Variant } from "../service";
import { defaultConfig, loadConfig, saveConfigChanges, type Config } from "../store";
import type { DraftFacts } from "./automation/sendDecision";
import { typeReply } from "./automation/typeReply";
import { pasteTarget, type Confidence, type PanelStatus } from "./panelTexts";

export interface PanelState {
  config: Config | null;
  fanMessage: string;
  status: PanelStatus;
  errorText: string | null;
  variants: Variant[];
  ppv: PpvHint | null;
  confidence: Confidence | null;
  creators: CreatorSummary[];
  menuOpen: boolean;
  suggestionId: string;
  pastedIndex: number | null;
  /** The draft whose paste is running; while one runs, clicks on any draft are ignored. */
  pastingIndex: number | null;
  source: string;
  /** Bumped whenever the fan-message field should take the keyboard focus. */
  focusRequests: number;
}

const initialState: PanelState = {
  config: null,
  fanMessage: "",
  status: "idle",
  errorText: null,
  variants: [],
  ppv: null,
  confidence: null,
  creators: [],
  menuOpen: false,
  suggestionId: "",
  pastedIndex: null,
  pastingIndex: null,
  source: "",
  focusRequests: 0,
};

/** Delay between an open with a selection and its draft, and between a blank open and focusing the field. */
const OPEN_DELAY_MS = 30;

function confidenceOf(raw: unknown): Confidence | null {
  if (typeof raw !== "object" || raw === null) return null;
  const { confidence, confidence_label: label } = raw as Record<string, unknown>;
  if (confidence === undefined || confidence === null) return null;
  return { score: Number(confidence), label: typeof label === "string" ? label : "" };
}

const ignore = () => undefined;

/**
 * The panel's state and routines, outside React so that the event listeners and the view share
 * one current state. Every routine reads the stored configuration afresh when it starts.
 */
export class PanelController {
  private state: PanelState = initialState;
  private readonly subscribers = new Set<() => void>();
  // Each draft takes the next number; only the newest may change what is shown, so an earlier
  // answer that arrives late never replaces a later one. Creator switches and blank opens also
  // take a number, to drop answers that belong to what came before them.
  private draftGeneration = 0;
  private creatorsGeneration = 0;
  // A second click (or the second half of a double click) while a paste runs would paste, and
  // with auto-send send, the same reply twice.
  private readonly pasteGuard = createBusyGuard();

  readonly getState = (): PanelState => this.state;

  readonly subscribe = (listener: () => void): (() => void) => {
    this.subscribers.add(listener);
    return () => this.subscribers.delete(listener);
  };

  private update(patch: Partial<PanelState>): void {
    const previous = this.state.config;
    this.state = { ...this.state, ...patch };
    const next = this.state.config;
    if (next && next.token !== "" && (previous?.token !== next.token || previous.baseUrl !== next.baseUrl)) {
      void this.refreshCreators(next);
    }
    for (const listener of this.subscribers) listener();
  }

  private async refreshCreators(config: Config): Promise<void> {
    const generation = ++this.creatorsGeneration;
    try {
      const creators = await listCreators(config);
      if (generation === this.creatorsGeneration) this.update({ creators });
    } catch {
      // The menu keeps the list it had.
    }
  }

  /** Reads the stored record and holds it, so that what the panel shows follows the file. */
  private async readConfig(): Promise<Config> {
    const config = await loadConfig();
    this.update({ config });
    return config;
  }

  async load(): Promise<void> {
    try {
      await this.readConfig();
    } catch (error) {
      this.update({ errorText: errorText(error) });
    }
  }

  setFanMessage(fanMessage: string): void {
    this.update({ fanMessage });
  }

  toggleMenu(): void {
    this.update({ menuOpen: !this.state.menuOpen });
  }

  async draftReplies(text: string): Promise<void> {
    const generation = ++this.draftGeneration;
    let config: Config;
    try {
      config = await this.readConfig();
    } catch (error) {
      if (generation === this.draftGeneration) this.showDraftFailure(error);
      return;
    }
    await this.draftWith(config, text, generation);
  }

  /** `draftReplies` past its read of the record: an open drafts with the record it has just read. */
  private async draftWith(config: Config, text: string, generation = ++this.draftGeneration): Promise<void> {
    const current = () => generation === this.draftGeneration;
    if (!current()) return;
    const fanMessage = text.trim();
    if (fanMessage === "") {
      this.update({ status: "idle", variants: [] });
      return;
    }
    this.update({ status: "loading", errorText: null, pastedIndex: null });
    try {
      const result = await suggestReplies(config, fanMessage);
      if (!current()) return;
      this.update({
        variants: result.variants,
        ppv: result.ppv ?? null,
        confidence: confidenceOf(result.raw),
        suggestionId: result.suggestion_id,
        status: "ready",
      });
    } catch (error) {
      if (current()) this.showDraftFailure(error);
    }
  }

  private showDraftFailure(error: unknown): void {
    this.update({ errorText: errorText(error), variants: [], ppv: null, confidence: null, status: "error" });
  }

  async pasteVariant(variant: Variant, index: number): Promise<void> {
    await this.pasteGuard.run(async () => {
      this.update({ pastingIndex: index });
      try {
        await this.pasteOnce(variant, index);
      } finally {
        this.update({ pastingIndex: null });
      }
    });
  }

  private async pasteOnce(variant: Variant, index: number): Promise<void> {
    const text = variant.text;
    try {
      let config: Config | null = null;
      try {
        config = await this.readConfig();
      } catch {
        // Unreadable settings: paste without sending and without feedback.
      }
      const { suggestionId, source } = this.state;
      if (config && suggestionId !== "") {
        sendFeedback(config, suggestionId, "approve", { variantIdx: index, chosenText: text }).catch(ignore);
      }
      // A failure from an earlier click must not stay on show over a paste that works.
      this.update({ pastedIndex: index, errorText: null });
      // paste_text puts the reply on the clipboard itself and then gives the user's own text
      // back; writing the reply here first would make it save and restore the reply instead.
      invoke("note_self_reply", { text }).catch(ignore);
      const target = pasteTarget(source);
      const { confidence, ppv, fanMessage } = this.state;
      const facts: DraftFacts = {
        confidence: confidence ? confidence.score : null,
        confidenceLabel: confidence ? confidence.label : null,
        ppvRecommended: ppv?.recommended === true,
      };
      try {
        // Unreadable settings type the reply and send nothing.
        await typeReply(config ?? defaultConfig(""), {
          text,
          facts,
          fanLine: fanMessage,
          ...(target ? { targetApp: target } : {}),
          replaceExisting: target !== null,
        });
      } catch (error) {
        this.update({ errorText: `type failed: ${errorText(error)}` });
      }
    } catch (error) {
      this.update({ errorText: errorText(error) });
    }
  }

  async switchCreator(id: string | number): Promise<void> {
    try {
      const stored = await loadConfig();
      // Only the creator is written, so a field the settings window stored meanwhile stays.
      const config = await saveConfigChanges(stored, { ...stored, creatorId: String(id) });
      this.draftGeneration++;
      this.update({ config, menuOpen: false, variants: [], ppv: null, confidence: null, status: "idle" });
    } catch (error) {
      this.update({ errorText: errorText(error) });
    }
  }

  /**
   * "panel://open": the panel was shown by the hotkey, the tray or a command. The record is read
   * once per open, while the fixed wait runs: the wait counts from the open, and the draft it
   * starts uses that record (a failed read leaves the draft to read again and report).
   */
  async open(payload: Partial<PanelOpenPayload> | null): Promise<void> {
    const selection = typeof payload?.selection === "string" ? payload.selection : "";
    const source = typeof payload?.source === "string" ? payload.source : "";
    const waited = new Promise((resolve) => setTimeout(resolve, OPEN_DELAY_MS));
    let config: Config | null = null;
    let readFailure: string | null = null;
    try {
      config = await this.readConfig();
    } catch (error) {
      readFailure = errorText(error);
    }
    this.update({ source, pastedIndex: null, errorText: readFailure });
    if (selection.trim() !== "") {
      this.update({ fanMessage: selection, variants: [] });
      await waited;
      await (config ? this.draftWith(config, selection) : this.draftReplies(selection));
    } else {
      this.draftGeneration++;
      this.update({ fanMessage: "", variants: [], status: "idle" });
      await waited;
      this.update({ focusRequests: this.state.focusRequests + 1 });
    }
  }

  /** "live://fan-message": a copied fan message is drafted in the panel without showing it. */
  liveMessage(text: string): void {
    const fanMessage = text.trim();
    if (fanMessage === "") return;
    this.update({ source: "live", fanMessage, variants: [], errorText: null, pastedIndex: null });
    void this.draftReplies(fanMessage);
  }
}
