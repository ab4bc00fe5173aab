import type { ReactNode } from "react";

export function Section({ heading, children }: { heading: string; children: ReactNode }) {
  return (
    <section className="adv-section" aria-label={heading}>
      <h2 className="adv-heading caps">{heading}</h2>
      {children}
    </section>
  );
}

export function Field({ label, children }: { label: string; children: ReactNode }) {
  return (
    <label className="field">
      <span className="field-label caps">{label}</span>
      {children}
    </label>
  );
}
