import type { CreatorSummary } from "../service";
import { CreatorMenu } from "./CreatorMenu";

interface Props {
  creatorLabel: string;
  creators: CreatorSummary[];
  creatorId: string;
  menuOpen: boolean;
  source: string;
  onToggleMenu(): void;
  onPickCreator(id: string | number): void;
  onOpenSettings(): void;
  onClose(): void;
}

/** The header doubles as the window's drag handle; its controls are exempt. */
export function PanelHeader(props: Props) {
  return (
    <header className="panel-header drag">
      <span className="panel-brand">parleybird</span>
      <div className="panel-creator no-drag">
        <button type="button" className="panel-switcher" title="switch creator" onClick={props.onToggleMenu}>
          {props.creatorLabel} ▾
        </button>
        {props.menuOpen && (
          <CreatorMenu creators={props.creators} creatorId={props.creatorId} onPick={props.onPickCreator} />
        )}
      </div>
      {props.source !== "" && <span className="panel-source caps">{`· ${props.source}`}</span>}
      <span className="panel-header-gap" />
      <button type="button" className="panel-small-button caps no-drag" onClick={props.onOpenSettings}>
        settings
      </button>
      <button type="button" className="panel-close no-drag" aria-label="close" onClick={props.onClose}>
        <svg width="10" height="10" viewBox="0 0 10 10" aria-hidden="true">
          <path d="M1 1 L9 9 M9 1 L1 9" stroke="currentColor" strokeWidth="1.5" strokeLinecap="round" />
        </svg>
      </button>
    </header>
  );
}
