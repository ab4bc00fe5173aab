import { shortcutKeys, statusCaption, type PanelStatus } from "./panelTexts";

interface Props {
  status: PanelStatus;
  variantCount: number;
  ready: boolean;
  fanMessage: string;
  mac: boolean;
  onSuggest(): void;
}

export function StatusRow({ status, variantCount, ready, fanMessage, mac, onSuggest }: Props) {
  const loading = status === "loading";
  const keys = shortcutKeys(mac);
  return (
    <div className="panel-status-row">
      <span className="panel-status caps" role="status">
        {statusCaption(status, variantCount, ready)}
      </span>
      <button
        type="button"
        className="panel-suggest no-drag"
        disabled={!ready || loading || fanMessage.trim() === ""}
        onClick={onSuggest}
      >
        <span>{loading ? "..." : "suggest"}</span>
        <span className="panel-shortcut" aria-hidden="true">
          <kbd>{keys.modifier}</kbd>
          <kbd>{keys.enter}</kbd>
        </span>
      </button>
    </div>
  );
}
