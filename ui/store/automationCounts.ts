import { kvStoreFor, transport } from "../native";

/** What the automation did with replies for one creator, as this app counted it. */
export interface AutomationCounts {
  /** Sent without a further key press. */
  sent: number;
  /** Typed and left for the chatter, though auto-send was on. */
  held: number;
  /** Stopped in the Esc window. */
  cancelled: number;
}

export type AutomationOutcome = keyof AutomationCounts;

// Beside the configuration record in the settings file, under a key of its own so that a
// count never rewrites the record.
const COUNTS_KEY = "automationCounts";

const zero = (): AutomationCounts => ({ sent: 0, held: 0, cancelled: 0 });

function countsIn(stored: unknown, creatorId: string): AutomationCounts {
  const all = typeof stored === "object" && stored !== null ? (stored as Record<string, unknown>) : {};
  const mine = all[creatorId];
  const counts = zero();
  if (typeof mine === "object" && mine !== null) {
    for (const outcome of Object.keys(counts) as AutomationOutcome[]) {
      const value = (mine as Record<string, unknown>)[outcome];
      if (typeof value === "number" && Number.isInteger(value) && value >= 0) counts[outcome] = value;
    }
  }
  return counts;
}

function kvStore() {
  const current = transport();
  return kvStoreFor(() => current);
}

export async function loadAutomationCounts(creatorId: string): Promise<AutomationCounts> {
  const store = kvStore();
  await store.load();
  return countsIn(await store.get(COUNTS_KEY), creatorId);
}

// One window's increments run one after another, so two close together both count.
let pending: Promise<unknown> = Promise.resolve();

/** Adds one to a creator's count; resolves once it is stored. */
export function countAutomation(creatorId: string, outcome: AutomationOutcome): Promise<void> {
  const next = pending.then(async () => {
    const store = kvStore();
    await store.load();
    const stored = await store.get(COUNTS_KEY);
    const all = typeof stored === "object" && stored !== null && !Array.isArray(stored) ? { ...stored } : {};
    const counts = countsIn(stored, creatorId);
    counts[outcome] += 1;
    await store.set(COUNTS_KEY, { ...all, [creatorId]: counts });
    await store.save();
  });
  pending = next.catch(() => undefined);
  return next;
}
