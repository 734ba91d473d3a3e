// The game's page in a headless browser, as the tests and the benchmark open it: Chromium or
// Firefox, both driven by puppeteer-core (Chromium over its DevTools protocol, Firefox over
// WebDriver BiDi), so that one driver and one set of tests serve both. The page is served from its
// folder by a plain static server on 127.0.0.1 (no special headers), or opened as a file; every
// write into its terminal is logged and every error it reports kept.
import { createServer } from "node:http";
import { readFile } from "node:fs/promises";
import { accessSync, constants } from "node:fs";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { inflateSync } from "node:zlib";
import puppeteer from "puppeteer-core";

const contentTypes = {
  ".html": "text/html",
  ".mjs": "text/javascript",
  ".js": "text/javascript",
  ".css": "text/css",
  ".wasm": "application/wasm",
  ".woff2": "font/woff2",
};

// Each browser by the variable that names its program, or the program Debian installs, on PATH.
const browsers = {
  chromium: { variable: "PADDLE_CHROMIUM", program: "chromium", puppeteerName: "chrome" },
  firefox: { variable: "PADDLE_FIREFOX", program: "firefox-esr", puppeteerName: "firefox" },
};

export function FindBrowser(name) {
  const { variable, program } = browsers[name];
  if (process.env[variable])
    return process.env[variable];
  for (const folder of (process.env.PATH ?? "").split(path.delimiter)) {
    const candidate = path.join(folder || ".", program);
    try {
      accessSync(candidate, constants.X_OK);
      return candidate;
    } catch {
      // not in this folder
    }
  }
  throw new Error(`no ${program} on PATH, and ${variable} is not set`);
}

// Starts the browser. On a loaded machine a start has failed now and then ("Failed to launch the
// browser process: Code: null"): a start that fails is tried once more, its reason written on
// standard error.
async function Launch(name) {
  const executablePath = FindBrowser(name);
  const { puppeteerName } = browsers[name];
  const options =
    name === "firefox"
      ? { browser: puppeteerName, protocol: "webDriverBiDi", executablePath, headless: true }
      : // Chromium's sandbox does not start as root.
        { browser: puppeteerName, executablePath, headless: true, args: process.getuid?.() === 0 ? ["--no-sandbox"] : [] };
  try {
    return await puppeteer.launch(options);
  } catch (error) {
    console.error(`${name} did not start, trying once more: ${error.message}`);
    return await puppeteer.launch(options);
  }
}

// A window, "desktop:WIDTHxHEIGHT", or a touch screen device, "touch:WIDTHxHEIGHT@RATIO":
// Chromium's mobile emulation, its pixels per CSS pixel RATIO.
export function ParseView(view) {
  const match = /^(desktop|touch):(\d+)x(\d+)(?:@([\d.]+))?$/.exec(view);
  if (!match)
    throw new Error(`no view ${view}`);
  const touch = match[1] === "touch";
  return {
    width: Number(match[2]),
    height: Number(match[3]),
    deviceScaleFactor: Number(match[4] ?? 1),
    isMobile: touch,
    hasTouch: touch,
  };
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
// it (performance.now(), from the start of the navigation), and logs what the terminal gives as
// input, typed or sent through it. It logs the keys whose keydown was kept from the browser (its
// default prevented), once the event has been dispatched.
function LogPage() {
  const writes = [];
  window.paddleWrites = writes;
  window.paddleInputs = [];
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
      value.onData((data) => window.paddleInputs.push(data));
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

// Opens the page in `browser` ("chromium" or "firefox") in `view` (ParseView), served, or with
// `asFile` opened as a file; served, it is ready once its terminal is there.
export async function OpenPage(folder, { browser: name = "chromium", view = "desktop:1280x720", asFile = false } = {}) {
  const server = asFile ? null : await Serve(folder);
  const browser = await Launch(name);
  const page = await browser.newPage();
  const errors = [];
  page.on("console", (message) => {
    if (message.type() === "error" || message.type() === "warn")
      errors.push(`console ${message.type()}: ${message.text()}`);
  });
  page.on("pageerror", (error) => errors.push(`page error: ${error.message}`));
  page.on("requestfailed", (request) => errors.push(`request failed: ${request.url()}`));
  page.on("response", (response) => {
    if (response.status() >= 400)
      errors.push(`HTTP ${response.status()}: ${response.url()}`);
  });
  await page.setViewport(ParseView(view));
  await page.evaluateOnNewDocument(LogPage);
  if (asFile) {
    await page.goto(pathToFileURL(path.join(folder, "index.html")).href);
  } else {
    await page.goto(`http://127.0.0.1:${server.address().port}/`);
    await page.waitForFunction(() => window.paddleTerminal !== undefined);
  }
  return {
    page,
    errors,
    async Close() {
      await browser.close();
      server?.close();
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

// What the terminal has given as input so far, a string for each key or piece sent.
export function Inputs(page) {
  return page.evaluate(() => window.paddleInputs);
}

// A key by its name ("Space", "ArrowUp", "F1", "Semicolon", "x"), or a chord of modifiers and a
// key ("Control+C"), pressed on the browser's keyboard. Space goes by its character, which
// Firefox takes where it has no key of that name.
export async function PressKey(page, name) {
  const keys = name.split("+");
  const key = keys.pop();
  for (const modifier of keys)
    await page.keyboard.down(modifier);
  await page.keyboard.press(key === "Space" ? " " : key.length === 1 && keys.length > 0 ? key.toLowerCase() : key);
  for (const modifier of keys.reverse())
    await page.keyboard.up(modifier);
}

// Whether the element is shown: laid out and visible.
export function IsShown(page, selector) {
  return page.evaluate((selector) => {
    const element = document.querySelector(selector);
    return element !== null && element.checkVisibility({ visibilityProperty: true });
  }, selector);
}

// The pixels of a PNG image of 8-bit RGB or RGBA, not interlaced, as its browser's screenshot
// makes it: { width, height, pixels }, a number 0xRRGGBB for each, row after row.
function DecodePng(png) {
  const data = Buffer.from(png);
  const width = data.readUInt32BE(16);
  const height = data.readUInt32BE(20);
  const channels = { 2: 3, 6: 4 }[data[25]];
  if (data[24] !== 8 || channels === undefined || data[28] !== 0)
    throw new Error("a PNG image of a kind the tests do not read");
  const compressed = [];
  for (let at = 8; at < data.length;) {
    const length = data.readUInt32BE(at);
    if (data.toString("latin1", at + 4, at + 8) === "IDAT")
      compressed.push(data.subarray(at + 8, at + 8 + length));
    at += 12 + length;
  }
  const filtered = inflateSync(Buffer.concat(compressed));
  const stride = width * channels;
  const rows = [];
  // Each row is its filter's differences from the bytes left of it, above it, or both.
  for (let y = 0; y < height; ++y) {
    const filter = filtered[y * (stride + 1)];
    const row = filtered.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const above = rows[y - 1] ?? new Uint8Array(stride);
    const out = new Uint8Array(stride);
    for (let i = 0; i < stride; ++i) {
      const left = i >= channels ? out[i - channels] : 0;
      const upperLeft = i >= channels ? above[i - channels] : 0;
      const paeth = () => {
        const estimate = left + above[i] - upperLeft;
        const [a, b, c] = [Math.abs(estimate - left), Math.abs(estimate - above[i]), Math.abs(estimate - upperLeft)];
        return a <= b && a <= c ? left : b <= c ? above[i] : upperLeft;
      };
      const predicted = [0, left, above[i], (left + above[i]) >> 1, filter === 4 ? paeth() : 0][filter];
      out[i] = (row[i] + predicted) & 0xff;
    }
    rows.push(out);
  }
  const pixels = [];
  for (const row of rows)
    for (let x = 0; x < width; ++x)
      pixels.push((row[x * channels] << 16) | (row[x * channels + 1] << 8) | row[x * channels + 2]);
  return { width, height, pixels };
}

// How many of the window's device pixels in the rectangle (CSS pixels) have each colour, as
// the browser has drawn them: a map from 0xRRGGBB to the count. The screenshot is of whole CSS
// pixels around the rectangle, and of the window as it is (one beyond it would resize the
// window, and the page would fit its terminal anew); a device pixel counts where its centre is
// inside the rectangle.
export async function ColoursIn(page, { x, y, width, height }) {
  const clip = { x: Math.floor(x), y: Math.floor(y) };
  clip.width = Math.ceil(x + width) - clip.x;
  clip.height = Math.ceil(y + height) - clip.y;
  const image = DecodePng(await page.screenshot({ clip, type: "png", captureBeyondViewport: false }));
  const ratio = image.width / clip.width;
  const inside = (index, from, size, start) => {
    const centre = start + (index + 0.5) / ratio;
    return centre >= from && centre < from + size;
  };
  const counts = new Map();
  for (let row = 0; row < image.height; ++row) {
    if (!inside(row, y, height, clip.y))
      continue;
    for (let column = 0; column < image.width; ++column) {
      if (inside(column, x, width, clip.x)) {
        const pixel = image.pixels[row * image.width + column];
        counts.set(pixel, (counts.get(pixel) ?? 0) + 1);
      }
    }
  }
  return counts;
}
