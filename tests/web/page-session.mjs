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

function Launch(name) {
  const executablePath = FindBrowser(name);
  const { puppeteerName } = browsers[name];
  if (name === "firefox")
    return puppeteer.launch({ browser: puppeteerName, protocol: "webDriverBiDi", executablePath, headless: true });
  // Chromium's sandbox does not start as root.
  const args = process.getuid?.() === 0 ? ["--no-sandbox"] : [];
  return puppeteer.launch({ browser: puppeteerName, executablePath, headless: true, args });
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
