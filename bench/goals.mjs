// A benchmark's verdict on one goal, for bench/run.sh's summary table: one tab-separated line
// (figure, what was measured, the goal, met or not) appended to the file named by
// PB_BENCH_GOALS. Without that variable (a benchmark run by hand) only the figures are printed.
import { appendFileSync } from "node:fs";

export function reportGoal(figure, measured, goal, met) {
  const file = process.env.PB_BENCH_GOALS;
  if (!file) return;
  appendFileSync(file, [figure, measured, goal, met ? "met" : "not met"].join("\t") + "\n");
}

/** The value at quantile q (0 to 1) of the values, nearest rank. */
export function quantile(values, q) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.max(0, Math.ceil(q * sorted.length) - 1))];
}
