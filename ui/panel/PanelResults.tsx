import type { Variant } from "../service";
import { DraftCard } from "./DraftCard";
import { ErrorBox } from "./ErrorBox";
import { HintPills } from "./HintPills";
import { IdleHint } from "./IdleHint";
import { LoadingCards } from "./LoadingCards";
import type { PanelState } from "./panelController";

interface Props {
  state: PanelState;
  ready: boolean;
  mac: boolean;
  onPaste(variant: Variant, index: number): void;
  onOpenSettings(): void;
}

export function PanelResults({ state, ready, mac, onPaste, onOpenSettings }: Props) {
  const { status, errorText } = state;
  return (
    <div className="panel-results">
      {errorText !== null && <ErrorBox text={errorText} />}
      {status === "loading" && <LoadingCards />}
      {status === "ready" && <HintPills ppv={state.ppv} confidence={state.confidence} />}
      {status === "ready" &&
        state.variants.map((variant, index) => (
          <DraftCard
            key={`${variant.id}-${index}`}
            variant={variant}
            index={index}
            pasted={state.pastedIndex === index}
            pasting={state.pastingIndex === index}
            disabled={state.pastingIndex !== null}
            onPaste={onPaste}
          />
        ))}
      {status === "idle" && errorText === null && <IdleHint ready={ready} mac={mac} onOpenSettings={onOpenSettings} />}
    </div>
  );
}
