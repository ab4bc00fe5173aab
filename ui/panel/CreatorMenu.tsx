import type { CreatorSummary } from "../service";
import { creatorName } from "./panelTexts";

interface Props {
  creators: CreatorSummary[];
  creatorId: string;
  onPick(id: string | number): void;
}

export function CreatorMenu({ creators, creatorId, onPick }: Props) {
  return (
    <div className="panel-menu" role="menu">
      {creators.length === 0 ? (
        <div className="panel-menu-empty">no creators yet</div>
      ) : (
        creators.map((creator) => (
          <button
            key={String(creator.id)}
            type="button"
            role="menuitem"
            className={String(creator.id) === creatorId ? "panel-menu-item current" : "panel-menu-item"}
            onClick={() => onPick(creator.id)}
          >
            {creatorName(creator)}
          </button>
        ))
      )}
    </div>
  );
}
