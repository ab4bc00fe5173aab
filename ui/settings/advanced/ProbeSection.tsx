import { useState } from "react";
import { errorText, invoke } from "../../native";
import { probeText } from "./advancedTexts";

/** What the chat reader sees in Infloww's window; the result is forgotten with the screen. */
export function ProbeSection() {
  const [running, setRunning] = useState(false);
  const [result, setResult] = useState<string | null>(null);

  const probe = async () => {
    setRunning(true);
    try {
      setResult(probeText(await invoke("probe_infloww")));
    } catch (error) {
      setResult(`error: ${errorText(error)}`);
    } finally {
      setRunning(false);
    }
  };

  return (
    <div className="probe">
      <button type="button" className="small-button" disabled={running} onClick={() => void probe()}>
        {running ? "probing..." : "diagnose: probe infloww via AX"}
      </button>
      {result !== null && <pre className="probe-box">{result}</pre>}
    </div>
  );
}
