export { color, confidencePillClass, fixedColor, font, softShadow, type PillTone } from "./tokens";
