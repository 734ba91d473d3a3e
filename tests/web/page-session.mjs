// The game's page in headless Chromium, as the tests and the benchmark open it: served from its
// folder by a plain static server on 127.0.0.1 (no special headers), with every write into its
// terminal logged and every error it reports kept.
import { createServer } from "node:http";
import { readFile } from "node:fs/promises";
import { accessSync, constants } from "node:fs";
import path from "node:path";
import { chromium } from "playwright-core";

const contentTypes = {
  ".html": "text/html",
  ".mjs": "text/javascript",
  ".js": "text/javascript",
  ".css": "text/css",
  ".wasm": "application/wasm",
  ".woff2": "font/woff2",
};

// PADDLE_CHROMIUM, or the first chromium on PATH.
export function FindChromium() {
  if (process.env.PADDLE_CHROMIUM)
    return process.env.PADDLE_CHROMIUM;
  for (const folder of (process.env.PATH ?? "").split(path.delimiter)) {
    const candidate = path.join(folder || ".", "chromium");
    try {
      accessSync(candidate, constants.X_OK);
      return candidate;
    } catch {
      // not in this folder
    }
  }
  throw new Error("no chromium on PATH, and PADDLE_CHROMIUM is not set");
}

function Serve(folder) {
  const server = createServer(async (request, response) => {
    const name = new URL(request.url, "http://localhost").pathname;
    const file = path.join(folder, name === "/" ? "index.html" : path.normalize(name));
    try {
      const body = await readFile(file);
      response.writeHead(200, { "Content-Type": contentTypes[path.extname(file)] ?? "application/octet-stream" });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

// Runs in the page before its own script. It wraps the terminal's write as soon as the page
// exposes it, so that every write is logged with when it was made and when xterm.js had parsed
// it (performance.now(), from the start of the navigation). It logs the keys whose keydown was
// kept from the browser (its default prevented), once the event has been dispatched.
function LogPage() {
  const writes = [];
  window.paddleWrites = writes;
  window.paddleKeysKept = [];
  window.addEventListener("keydown", (event) => {
    setTimeout(() => {
      if (event.defaultPrevented)
        window.paddleKeysKept.push(event.key);
    });
  }, true);
  let terminal;
  Object.defineProperty(window, "paddleTerminal", {
    configurable: true,
    get: () => terminal,
    set(value) {
      terminal = value;
      const write = value.write.bind(value);
      value.write = (data, callback) => {
        const entry = { at: performance.now(), parsedAt: -1, bytes: Array.from(data) };
        writes.push(entry);
        write(data, () => {
          entry.parsedAt = performance.now();
          callback?.();
        });
      };
    },
  });
}

export async function OpenPage(folder) {
  const server = await Serve(folder);
  const browser = await chromium.launch({ executablePath: FindChromium() });
  const page = await browser.newPage();
  const errors = [];
  page.on("console", (message) => {
    if (message.type() === "error" || message.type() === "warning")
      errors.push(`console ${message.type()}: ${message.text()}`);
  });
  page.on("pageerror", (error) => errors.push(`page error: ${error.message}`));
  page.on("requestfailed", (request) => errors.push(`request failed: ${request.url()}`));
  page.on("response", (response) => {
    if (response.status() >= 400)
      errors.push(`HTTP ${response.status()}: ${response.url()}`);
  });
  await page.addInitScript(LogPage);
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  await page.waitForFunction(() => window.paddleTerminal !== undefined);
  return {
    page,
    errors,
    async Close() {
      await browser.close();
      server.close();
    },
  };
}

// The terminal's screen, a row of cells at a time, each [code point, foreground, background]:
// the colour's number in the terminal's palette, -1 for the terminal's default, -2 for a colour
// given as RGB.
export function ReadScreen(page) {
  return page.evaluate(() => {
    const terminal = window.paddleTerminal;
    const buffer = terminal.buffer.active;
    const cell = buffer.getNullCell();
    const colour = (isDefault, isPalette, value) => (isDefault ? -1 : isPalette ? value : -2);
    const rows = [];
    for (let y = 0; y < terminal.rows; ++y) {
      const line = buffer.getLine(buffer.viewportY + y);
      const cells = [];
      for (let x = 0; x < terminal.cols; ++x) {
        line.getCell(x, cell);
        let foreground = colour(cell.isFgDefault(), cell.isFgPalette(), cell.getFgColor());
        let background = colour(cell.isBgDefault(), cell.isBgPalette(), cell.getBgColor());
        if (cell.isInverse())
          [foreground, background] = [background, foreground];
        cells.push([(cell.getChars() || " ").codePointAt(0), foreground, background]);
      }
      rows.push(cells);
    }
    return { rows, cursor: [buffer.cursorX, buffer.cursorY] };
  });
}

// Every write into the terminal so far: { at, parsedAt, bytes }.
export function Writes(page) {
  return page.evaluate(() => window.paddleWrites);
}
