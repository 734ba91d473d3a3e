// Drives the game's page for the tests: `node page-driver.mjs FOLDER` opens the page served
// from FOLDER, prints "ready", then takes one command a line on standard input and answers each
// with its lines and "ok", or with "error" and what went wrong:
//   press KEY  a key pressed on the browser's keyboard, by Playwright's name (Space, ArrowUp,
//              F1, Semicolon, Control+C)
//   click ID   a mouse click on the page's element with that id
//   screen     "cursor X Y", then a line per row of the terminal, each cell "code:fg:bg" (the
//              character's code point in hex, its colours as ReadScreen gives them)
//   offer      "shown" or "hidden": the page's offer to play again
//   writes     a line per write into the terminal, its bytes in hex
//   errors     a line per error the page reported
import { createInterface } from "node:readline";
import { OpenPage, ReadScreen, Writes } from "./page-session.mjs";

const session = await OpenPage(process.argv[2]);
const { page } = session;

const commands = {
  press: (key) => page.keyboard.press(key),
  click: (id) => page.click(`#${id}`),
  async screen() {
    const { rows, cursor } = await ReadScreen(page);
    const cells = rows.map((row) => row.map(([code, fg, bg]) => `${code.toString(16)}:${fg}:${bg}`).join(" "));
    return [`cursor ${cursor[0]} ${cursor[1]}`, ...cells];
  },
  async offer() {
    return [(await page.isVisible("#ended")) ? "shown" : "hidden"];
  },
  async writes() {
    return (await Writes(page)).map((write) => Buffer.from(write.bytes).toString("hex"));
  },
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
