import type { CreatorStats } from "../../service";

export interface StatsTile {
  label: string;
  value: string;
  note: string;
  accent: boolean;
}

/** A fraction as a whole percentage; the 12-digit pass keeps 0.285 from landing on 28.4999… */
export function percent(fraction: number | null | undefined): number {
  const f = typeof fraction === "number" && Number.isFinite(fraction) ? fraction : 0;
  return Math.round(Number((f * 100).toPrecision(12)));
}

// A count the service left out shows as a dash rather than failing the view.
function count(n: number | undefined): string {
  return typeof n === "number" && Number.isFinite(n) ? String(n) : "–";
}

export function statsTiles(s: CreatorStats): StatsTile[] {
  const usable = percent(s.usable_rate);
  return [
    { label: "today", value: count(s.today), note: "approved+edited", accent: false },
    { label: "last 7d", value: count(s.last_7_days), note: "approved+edited", accent: false },
    { label: "lifetime", value: count(s.total), note: "all suggestions", accent: false },
    { label: "fans", value: count(s.fan_count), note: "distinct", accent: false },
    { label: "approve rate", value: `${percent(s.approve_rate)}%`, note: "first try", accent: false },
    { label: "usable rate", value: `${usable}%`, note: usable >= 40 ? "good" : "training", accent: usable >= 40 },
  ];
}
