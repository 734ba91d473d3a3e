// Drives the game's page for the tests: `node page-driver.mjs FOLDER [--browser chromium|firefox]
// [--view VIEW] [--file]` opens the page from FOLDER (page-session.mjs: the browser, the window or
// touch screen device, served or opened as a file), prints "ready", then takes one command a line
// on standard input and answers each with its lines and "ok", or with "error" and what went
// wrong:
//   press KEY      a key pressed on the browser's keyboard, by its name (Space, ArrowUp, F1,
//                  Semicolon, Escape, x) or as a chord (Control+C)
//   hold KEY PERIOD DURATION  the key held down for DURATION ms, a key-down (a repeat) every
//                  PERIOD ms as a keyboard's auto-repeat gives them, then let go
//   paste COUNT    COUNT characters pasted into the terminal at once
//   click ID       a mouse click on the page's element with that id
//   tap SELECTOR   a tap on the touch screen, in the middle of the element
//   swipe DY       a finger drawn DY CSS pixels down the middle of the terminal (up if negative),
//                  in steps of a few pixels, and lifted
//   view VIEW      the window or device changed, as a resize or a rotation changes it
//   cells          a line per row of the terminal, each cell "code:fg:bg": the character's code
//                  point in hex and its colours as ReadScreen gives them
//   cursor         "X Y", the terminal's cursor
//   shown SELECTOR "shown" or "hidden": whether the element is laid out and visible
//   box SELECTOR   "LEFT TOP WIDTH HEIGHT" of the element in CSS pixels, a line for each match
//   colours LEFT TOP WIDTH HEIGHT  a line "RRGGBB COUNT" for each colour of the device pixels
//                  the browser has drawn in that rectangle (CSS pixels)
//   viewport       "WIDTH HEIGHT SCROLLWIDTH SCROLLHEIGHT SCALE": the window's layout size, the
//                  size of the page in it, and the scale it is shown at (below 1 zoomed out)
//   focused SELECTOR  "focused" or "not focused": whether the element has the keyboard's focus
//   text SELECTOR  the element's text as the page shows it (none of what is not shown), each run
//                  of white space one space
//   attribute SELECTOR NAME  "=" and the element's attribute, or "absent"
//   writes         a line per write into the terminal, its bytes in hex
//   inputs         a line per piece of input the terminal gave, its bytes in hex
//   kept           a line per key whose keydown the page kept from the browser, by its key name
//   errors         a line per error the page reported
import { createInterface } from "node:readline";
import { parseArgs } from "node:util";
import { ColoursIn, Inputs, IsShown, OpenPage, ParseView, PressKey, ReadScreen, Writes } from "./page-session.mjs";

const { values: options, positionals } = parseArgs({
  allowPositionals: true,
  options: { browser: { type: "string" }, view: { type: "string" }, file: { type: "boolean" } },
});
const session = await OpenPage(positionals[0], { browser: options.browser, view: options.view, asFile: options.file });
const { page } = session;

async function Swipe(distance) {
  const screen = await page.$eval(".xterm-screen", (element) => {
    const { left, top, width, height } = element.getBoundingClientRect();
    return { x: left + width / 2, y: top + height / 2 };
  });
  const steps = Math.max(1, Math.round(Math.abs(distance) / 4));
  await page.touchscreen.touchStart(screen.x, screen.y);
  for (let step = 1; step <= steps; ++step)
    await page.touchscreen.touchMove(screen.x, screen.y + (distance * step) / steps);
  await page.touchscreen.touchEnd();
}

async function Hold(words) {
  const [key, period, duration] = words.split(" ");
  const start = Date.now();
  for (let at = 0; at <= Number(duration); at += Number(period)) {
    await new Promise((resolve) => setTimeout(resolve, Math.max(0, start + at - Date.now())));
    await page.keyboard.down(key);
  }
  await page.keyboard.up(key);
}

const commands = {
  press: (key) => PressKey(page, key),
  hold: Hold,
  paste: (count) => page.evaluate((count) => window.paddleTerminal.paste("x".repeat(count)), Number(count)),
  click: (id) => page.click(`#${id}`),
  tap: (selector) => page.tap(selector),
  swipe: (distance) => Swipe(Number(distance)),
  view: (view) => page.setViewport(ParseView(view)),
  async cells() {
    const { rows } = await ReadScreen(page);
    return rows.map((row) => row.map(([code, fg, bg]) => `${code.toString(16)}:${fg}:${bg}`).join(" "));
  },
  async cursor() {
    const { cursor } = await ReadScreen(page);
    return [cursor.join(" ")];
  },
  async shown(selector) {
    return [(await IsShown(page, selector)) ? "shown" : "hidden"];
  },
  box: (selector) => page.$$eval(selector, (elements) => elements.map((element) => {
    const { left, top, width, height } = element.getBoundingClientRect();
    return [left, top, width, height].join(" ");
  })),
  async colours(words) {
    const [x, y, width, height] = words.split(" ").map(Number);
    const counts = await ColoursIn(page, { x, y, width, height });
    return [...counts].map(([colour, count]) => `${colour.toString(16).padStart(6, "0")} ${count}`);
  },
  viewport: () => page.evaluate(() => {
    const root = document.documentElement;
    return [[root.clientWidth, root.clientHeight, root.scrollWidth, root.scrollHeight, visualViewport.scale].join(" ")];
  }),
  async focused(selector) {
    return [(await page.evaluate((selector) => document.activeElement?.matches(selector) ?? false, selector)) ? "focused" : "not focused"];
  },
  text: (selector) => page.$eval(selector, (element) => [element.innerText.replace(/\s+/g, " ").trim()]),
  attribute: (words) => {
    const [selector, name] = words.split(" ");
    return page.$eval(selector, (element, name) => [element.hasAttribute(name) ? `=${element.getAttribute(name)}` : "absent"], name);
  },
  async writes() {
    return (await Writes(page)).map((write) => Buffer.from(write.bytes).toString("hex"));
  },
  async inputs() {
    return (await Inputs(page)).map((input) => Buffer.from(input).toString("hex"));
  },
  kept: () => page.evaluate(() => window.paddleKeysKept),
  errors: async () => session.errors,
};

console.log("ready");
for await (const line of createInterface({ input: process.stdin })) {
  const [name, ...words] = line.trim().split(/\s+/);
  try {
    if (!Object.hasOwn(commands, name))
      throw new Error(`no command ${name}`);
    const lines = (await commands[name](words.join(" "))) ?? [];
    console.log([...lines, "ok"].join("\n"));
  } catch (error) {
    console.log(`error ${String(error.message).split("\n")[0]}`);
  }
}
await session.Close();
