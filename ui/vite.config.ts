import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import { eagerModuleWrappers } from "./bundler/eagerModuleWrappers";

// The shell serves the built page from inside the process, so every asset URL is relative.
export default defineConfig({
  base: "./",
  plugins: [react(), eagerModuleWrappers()],
  server: { port: 1420, strictPort: true },
  preview: { port: 1420, strictPort: true },
  build: { outDir: "dist", emptyOutDir: true, target: "es2022" },
  test: {
    environment: "jsdom",
    include: ["**/*.test.{ts,tsx}"],
    exclude: ["node_modules/**", "dist/**"],
    restoreMocks: true,
  },
});
