import { useEffect, useRef, type KeyboardEvent } from "react";
import { showsReadFromInfloww } from "./panelTexts";

interface Props {
  fanMessage: string;
  source: string;
  ready: boolean;
  focusRequests: number;
  onChange(text: string): void;
  onDraft(text: string): void;
}

export function FanMessageField({ fanMessage, source, ready, focusRequests, onChange, onDraft }: Props) {
  const field = useRef<HTMLTextAreaElement>(null);
  useEffect(() => {
    if (focusRequests > 0) field.current?.focus();
  }, [focusRequests]);

  // Command/Control+Return drafts whatever the suggest button's state.
  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key === "Enter" && (event.metaKey || event.ctrlKey)) {
      event.preventDefault();
      onDraft(event.currentTarget.value);
    }
  };

  return (
    <div className="panel-input">
      {showsReadFromInfloww(source, fanMessage) && (
        <div className="panel-caption caps">read from Infloww — edit if wrong</div>
      )}
      <textarea
        ref={field}
        className="panel-field no-drag"
        rows={3}
        aria-label="fan message"
        placeholder={ready ? "paste a fan message, or trigger from any app" : "open settings to choose a creator first"}
        value={fanMessage}
        onChange={(event) => onChange(event.target.value)}
        onKeyDown={onKeyDown}
      />
    </div>
  );
}
