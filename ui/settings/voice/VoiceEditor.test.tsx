import { act, fireEvent, render, screen } from "@testing-library/react";
import { beforeEach, describe, expect, it } from "vitest";
import { defaultConfig } from "../../store";
import { VoiceEditor } from "./VoiceEditor";
import { settingsTestEnv } from "../testing/testEnv";

const env = settingsTestEnv();

beforeEach(() => {
  env.stub.on("GET", "/creators/c1", { body: mia });
  env.stub.on("GET", "/creators/c2", { body: { id: "c2", name: "Bea" } });
});

const mia = { id: "c1", name: "Mia", display_name: "Mia R", niche: "GFE", voice_traits: "warm", banned_words: "", notes: "n", confidence_multiplier: 1.234 };
const record = (creatorId: string, token = "pb_key") => ({ ...defaultConfig("http://127.0.0.1:8787"), baseUrl: env.stub.origin, token, creatorId });

describe("VoiceEditor", () => {
  it.each([
    ["no creator", "", "pb_key", "pick a creator first"],
    ["no key", "c1", "", "not found"],
  ])("with %s requests nothing", (_name, creatorId, token, text) => {
    render(<VoiceEditor record={record(creatorId, token)} />);
    expect(screen.getByText(text)).toBeTruthy();
    expect(env.stub.exchanges).toEqual([]);
  });

  it("saves the edits, leaving emptied fields out entirely", async () => {
    env.stub.on("POST", "/creators", { body: {} });
    render(<VoiceEditor record={record("c1")} />);
    expect(await screen.findByText("calibration multiplier: 1.23x (high approve rate, model auto-sends more)")).toBeTruthy();
    fireEvent.change(screen.getByPlaceholderText("e.g. GFE, fitness, alt"), { target: { value: "" } });
    fireEvent.change(screen.getByDisplayValue("Mia"), { target: { value: "" } });
    fireEvent.click(screen.getByRole("button", { name: "save" }));

    expect(await screen.findByText("saved")).toBeTruthy();
    expect(env.stub.bodiesOf("POST", "/creators")).toEqual([
      { id: "c1", name: "Mia R", voice_traits: "warm", notes: "n", auto_seed: false },
    ]);
  });

  it("keeps the edits and says why when a save fails, and saves once per click", async () => {
    env.stub.on("POST", "/creators", { status: 422, body: { error: "banned_words too long" } });
    render(<VoiceEditor record={record("c1")} />);
    fireEvent.change(await screen.findByDisplayValue("warm"), { target: { value: "cold" } });
    const save = screen.getByRole<HTMLButtonElement>("button", { name: "save" });
    // Both clicks land before the page re-renders, as a real double click can.
    act(() => {
      save.click();
      save.click();
    });
    expect(await screen.findByText("failed — banned_words too long")).toBeTruthy();
    expect(screen.getByDisplayValue("cold")).toBeTruthy();
    expect(env.stub.bodiesOf("POST", "/creators")).toHaveLength(1);
  });

  it("shows a failed read with a retry that loads again", async () => {
    env.stub.on("GET", "/creators/c1", { status: 503, body: { error: "warming up" } });
    render(<VoiceEditor record={record("c1")} />);
    expect((await screen.findByRole("alert")).textContent).toBe("failed — warming up");
    expect(screen.queryByText("loading...")).toBeNull();
    env.stub.on("GET", "/creators/c1", { body: mia });
    fireEvent.click(screen.getByRole("button", { name: "retry" }));
    expect(await screen.findByDisplayValue("warm")).toBeTruthy();
  });

  it("reloads for another creator, discarding unsaved edits", async () => {
    const { rerender } = render(<VoiceEditor record={record("c1")} />);
    fireEvent.change(await screen.findByDisplayValue("warm"), { target: { value: "cold" } });
    rerender(<VoiceEditor record={record("c2")} />);
    expect(await screen.findByDisplayValue("Bea")).toBeTruthy();
    expect(screen.queryByDisplayValue("cold")).toBeNull();
    expect(screen.queryByText(/calibration multiplier/)).toBeNull();
  });
});
