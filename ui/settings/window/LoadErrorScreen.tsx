interface LoadErrorScreenProps {
  message: string;
  onRetry: () => void;
}

/** The settings could not be read at start: nothing is set up over them until a read succeeds. */
export function LoadErrorScreen({ message, onRetry }: LoadErrorScreenProps) {
  return (
    <main className="setup-screen aurora-bg">
      <div className="setup-column">
        <h1 className="setup-title display">parleybird</h1>
        <p className="setup-lead">could not read your settings. nothing was changed; your account and key are untouched.</p>
        <div className="setup-message setup-error" role="alert">
          {message}
        </div>
        <button type="button" className="setup-main" onClick={onRetry}>
          retry
        </button>
      </div>
    </main>
  );
}
