import { tokenPreview } from "./advancedTexts";

interface ReplaceAccountDialogProps {
  /** The stored key that a new account would replace. */
  storedKey: string;
  onKeep: () => void;
  onReplace: () => void;
}

/** Asks before a new account replaces the stored one, naming what the user would stop reaching. */
export function ReplaceAccountDialog({ storedKey, onKeep, onReplace }: ReplaceAccountDialogProps) {
  return (
    <div className="dialog-scrim">
      <div
        className="dialog-sheet"
        role="alertdialog"
        aria-modal="true"
        aria-labelledby="replace-account-title"
        aria-describedby="replace-account-text"
      >
        <h2 id="replace-account-title" className="dialog-title display">
          Replace your account?
        </h2>
        <p id="replace-account-text" className="dialog-text">
          parleybird would create a new account and stop using the one with the api key {tokenPreview(storedKey)}. Its
          creators, voice profiles, stats and win-back queue stay on the server, but only that key reaches them.
        </p>
        <p className="dialog-text">
          The old key is kept in the system credential store as your previous api key, so you can switch back.
        </p>
        <div className="dialog-buttons">
          <button type="button" className="dialog-button primary" onClick={onKeep}>
            Keep my account
          </button>
          <button type="button" className="dialog-button" onClick={onReplace}>
            Create a new account
          </button>
        </div>
      </div>
    </div>
  );
}
