// What the game's page costs: `node page-bench.mjs FOLDER [--browser chromium|firefox]
// [--frames N] [--check]` opens the page served from FOLDER in the headless browser (Chromium by
// default), closes the introduction box with Space, lets the cheat mode play N frames (200 by
// default) and ends the game with Esc. From the log of the writes into the terminal it gives the
// bytes and write calls per frame and the frame period, for frames 6 on (the first five draw the
// court), and the time from the navigation to the introduction box; then the weight of each file
// of the page, as it is and compressed with gzip. With --check it exits with 1 where the page
// weighs more than its goal with gzip; times never fail it.
import { readdirSync, readFileSync } from "node:fs";
import path from "node:path";
import { parseArgs } from "node:util";
import { gzipSync } from "node:zlib";
import { OpenPage, PressKey, Writes } from "./page-session.mjs";

const { values: options, positionals } = parseArgs({
  allowPositionals: true,
  options: {
    browser: { type: "string", default: "chromium" },
    frames: { type: "string", default: "200" },
    check: { type: "boolean" },
  },
});
const folder = positionals[0];
const frames = Number(options.frames);
// The most the page may weigh with gzip, in bytes: 160 KB.
const weightGoal = 160000;
const settlingFrames = 5;
// A frame's writes come in one burst; the game then sleeps 50 ms.
const quietMs = 10;

const Median = (values) => Percentile(values, 0.5);
function Percentile(values, share) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.max(0, Math.ceil(share * sorted.length) - 1))];
}
const Mean = (values) => values.reduce((sum, value) => sum + value, 0) / values.length;
const Max = (values) => Math.max(...values);

// The writes grouped into presentations: 0 is the introduction box, n is frame n.
function Bursts(writes) {
  const bursts = [];
  for (const write of writes) {
    const last = bursts.at(-1);
    if (last && write.at - last.end < quietMs) {
      last.bytes += write.bytes.length;
      last.writes += 1;
      last.end = write.at;
      last.parsedAt = write.parsedAt;
    } else {
      bursts.push({ start: write.at, end: write.at, bytes: write.bytes.length, writes: 1, parsedAt: write.parsedAt });
    }
  }
  return bursts;
}

const session = await OpenPage(folder, { browser: options.browser });
const { page } = session;
// The introduction box is there once the writes have stopped: the game waits for a key.
await page.waitForFunction(() => {
  const last = window.paddleWrites.at(-1);
  return last !== undefined && last.parsedAt >= 0 && performance.now() - last.at > 100;
});
await PressKey(page, "Space");
await page.waitForFunction((count) => window.paddleWrites.length > count, { timeout: 50 * frames + 30000 }, frames + 1);
await PressKey(page, "Escape");
await page.waitForSelector("#ended", { visible: true });
const bursts = Bursts(await Writes(page));
const errors = [...session.errors];
await session.Close();

const steady = bursts.slice(settlingFrames + 1, frames + 1);
const bytes = steady.map((burst) => burst.bytes);
const writes = steady.map((burst) => burst.writes);
const periods = steady.map((burst, i) => burst.start - bursts[settlingFrames + i].start);
console.log(`The page in headless ${options.browser}, ${frames} frames, the figures of frames ${settlingFrames + 1} to ${frames}:`);
console.log(`  introduction box parsed         ${bursts[0].parsedAt.toFixed(1)} ms after the navigation began`);
console.log(`  bytes per frame                 median ${Median(bytes)}, mean ${Mean(bytes).toFixed(1)}, max ${Max(bytes)}`);
console.log(`  writes per frame                median ${Median(writes)}, max ${Max(writes)}`);
console.log(`  frame period                    median ${Median(periods).toFixed(2)} ms, p95 ${Percentile(periods, 0.95).toFixed(2)} ms, max ${Max(periods).toFixed(2)} ms`);
console.log(`  errors reported by the page     ${errors.length ? errors.join("; ") : "none"}`);

console.log("\nThe page's files, in bytes as they are and gzipped:");
let total = 0;
let totalGzipped = 0;
for (const name of readdirSync(folder).sort()) {
  const content = readFileSync(path.join(folder, name));
  const gzipped = gzipSync(content, { level: 9 }).length;
  total += content.length;
  totalGzipped += gzipped;
  console.log(`  ${name.padEnd(20)} ${String(content.length).padStart(8)} ${String(gzipped).padStart(8)}`);
}
console.log(`  ${"all".padEnd(20)} ${String(total).padStart(8)} ${String(totalGzipped).padStart(8)}`);
if (options.check && totalGzipped > weightGoal) {
  console.log(`The page weighs ${totalGzipped} bytes with gzip, more than its goal of ${weightGoal}`);
  process.exit(1);
}
