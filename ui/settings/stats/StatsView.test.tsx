import { render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { defaultConfig } from "../../store";
import { countAutomation } from "../../store/automationCounts";
import { StatsView } from "./StatsView";
import { settingsTestEnv } from "../testing/testEnv";

const env = settingsTestEnv();

const record = (creatorId: string, token = "pb_key") => ({ ...defaultConfig("http://127.0.0.1:8787"), baseUrl: env.stub.origin, token, creatorId });

describe("StatsView", () => {
  it.each([
    ["no creator", "", "pb_key", "pick a creator first"],
    ["no key", "c1", "", "loading..."],
  ])("with %s requests nothing", async (_name, creatorId, token, text) => {
    render(<StatsView record={record(creatorId, token)} />);
    expect(screen.getByText(text)).toBeTruthy();
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(env.stub.exchanges).toEqual([]);
  });

  it("shows the tiles, the accent at 40 %, and reloads for another creator", async () => {
    env.stub.on("GET", "/stats/c1", { body: { today: 2, last_7_days: 9, total: 50, fan_count: 7, approve_rate: 0.5, usable_rate: 0.395 } });
    env.stub.on("GET", "/stats/c2", { body: { today: 0, last_7_days: 0, total: 1, fan_count: 1, usable_rate: 0.394 } });
    const { rerender } = render(<StatsView record={record("c1")} />);
    const usable = await screen.findByText("40%");
    expect(usable.className).toContain("accent-text");
    expect(screen.getByText("good")).toBeTruthy();

    rerender(<StatsView record={record("c2")} />);
    expect(await screen.findByText("39%")).toBeTruthy();
    expect(screen.getByText("39%").className).not.toContain("accent-text");
    expect(screen.getByText("training")).toBeTruthy();
    expect(screen.getByText("0%")).toBeTruthy();
  });

  it("shows what the automation did on this computer beside the service's figures", async () => {
    env.stub.on("GET", "/stats/c1", { body: { today: 1, last_7_days: 1, total: 1, fan_count: 1, usable_rate: 1 } });
    await countAutomation("c1", "sent");
    await countAutomation("c1", "cancelled");
    await countAutomation("c2", "held");
    render(<StatsView record={record("c1")} />);
    const row = await screen.findByLabelText("automation on this computer");
    expect(row.textContent).toBe("auto-sent1no key pressheld0left for reviewcancelled1stopped with esc");
  });

  it("shows only the error after a failed load", async () => {
    env.stub.on("GET", "/stats/c1", { status: 404, body: { error: "creator not found" } });
    render(<StatsView record={record("c1")} />);
    expect(await screen.findByText("creator not found")).toBeTruthy();
    expect(screen.queryByText("today")).toBeNull();
  });
});
