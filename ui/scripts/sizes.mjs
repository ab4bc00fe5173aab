// Prints the size of the production script and style files in dist/, raw and gzip-compressed.
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { gzipSync } from "node:zlib";

const dir = new URL("../dist/assets/", import.meta.url).pathname;
const kb = (n) => (n / 1024).toFixed(1).padStart(7) + " KiB";
let totalRaw = 0;
let totalGzip = 0;
for (const name of readdirSync(dir).filter((f) => /\.(js|css)$/.test(f)).sort()) {
  const data = readFileSync(join(dir, name));
  const gzip = gzipSync(data, { level: 9 }).length;
  totalRaw += data.length;
  totalGzip += gzip;
  console.log(`${name.padEnd(36)} raw ${kb(data.length)}  gzip ${kb(gzip)}`);
}
console.log(`${"total".padEnd(36)} raw ${kb(totalRaw)}  gzip ${kb(totalGzip)}`);
