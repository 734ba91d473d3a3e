// Drives the game's page for the tests: `node page-driver.mjs FOLDER` opens the page served
// from FOLDER, prints "ready", then takes one command a line on standard input and answers each
// with its lines and "ok", or with "error" and what went wrong:
//   press KEY  a key pressed on the browser's keyboard, by Playwright's name (Space, ArrowUp,
//              F1, Semicolon, Control+C)
//   click ID   a mouse click on the page's element with that id
//   cells      a line per row of the terminal, each cell "code:fg:bg": the character's code
//              point in hex and its colours as ReadScreen gives them
//   cursor     "X Y", the terminal's cursor
//   offer      "shown" or "hidden": the page's offer to play again
//   writes     a line per write into the terminal, its bytes in hex
//   kept       a line per key whose keydown the page kept from the browser, by its key name
//   errors     a line per error the page reported
import { createInterface } from "node:readline";
import { OpenPage, ReadScreen, Writes } from "./page-session.mjs";

const session = await OpenPage(process.argv[2]);
const { page } = session;

const commands = {
  press: (key) => page.keyboard.press(key),
  click: (id) => page.click(`#${id}`),
  async cells() {
    const { rows } = await ReadScreen(page);
    return rows.map((row) => row.map(([code, fg, bg]) => `${code.toString(16)}:${fg}:${bg}`).join(" "));
  },
  async cursor() {
    const { cursor } = await ReadScreen(page);
    return [cursor.join(" ")];
  },
  async offer() {
    return [(await page.isVisible("#ended")) ? "shown" : "hidden"];
  },
  async writes() {
    return (await Writes(page)).map((write) => Buffer.from(write.bytes).toString("hex"));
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
