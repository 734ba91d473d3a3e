// The page's side of the game: an 80x25 xterm.js terminal, handed to the module as its
// terminal. What the game presents is written to it as it is; what xterm.js gives for each key,
// and what the touch screen's keys send, waits in `typed` until the game reads it.
import { Terminal } from "./xterm.mjs";
import CreatePaddle from "./paddle.js";
import { FitToWindow } from "./page-fit.mjs";
import { ConnectTouchKeys } from "./touch-keys.mjs";

// The Windows console's colours, which the game's colours were chosen for.
const theme = {
  background: "#0c0c0c", foreground: "#cccccc", cursor: "#cccccc",
  black: "#0c0c0c", red: "#c50f1f", green: "#13a10e", yellow: "#c19c00",
  blue: "#0037da", magenta: "#881798", cyan: "#3a96dd", white: "#cccccc",
  brightBlack: "#767676", brightRed: "#e74856", brightGreen: "#16c60c", brightYellow: "#f9f1a5",
  brightBlue: "#3b78ff", brightMagenta: "#b4009e", brightCyan: "#61d6d6", brightWhite: "#f2f2f2",
};
// The page's own copy of DejaVu Sans Mono: it draws the block and double-line glyphs.
const fontFamily = '"DejaVu Mono"';
await document.fonts.load(`16px ${fontFamily}`);

// The cursor is the Windows console's: a line at the bottom of its cell. It does not blink:
// xterm.js blinks it by leaving that line of the cell without its background, which shows dark
// in a coloured cell.
const terminal = new Terminal({
  cols: 80, rows: 25, fontFamily, fontSize: 16, theme, scrollback: 0,
  cursorStyle: "underline", cursorInactiveStyle: "underline",
});
terminal.open(document.getElementById("terminal"));
FitToWindow(terminal, document.getElementById("terminal"));

// Once the game has ended, the offer to play again takes the place of the line of keys.
const ended = document.getElementById("ended");
const keys = document.getElementById("keys");
function ShowEnded(shown) {
  ended.hidden = !shown;
  keys.hidden = shown;
}
const encoder = new TextEncoder();
// Each piece of input as it came, its bytes and whether it came from the keyboard, which repeats a
// key held down; the game reads a piece at a time, so that it can tell a touch key's presses from
// a held key's repeats.
let typed = [];
let wake = null;   // settles the game's wait
let running = false;

const page = {
  columns: terminal.cols,
  rows: terminal.rows,
  Write(bytes) { terminal.write(bytes); },
  // Input from the keyboard, through the terminal (`mayRepeat`), or from the touch screen's keys.
  // Before a game and after it, Enter plays again.
  Type(data, mayRepeat) {
    if (!running) {
      if (data === "\r")
        Play();
      return;
    }
    typed.push({ bytes: encoder.encode(data), mayRepeat });
    if (wake)
      wake();
  },
  KeysWaiting() { return typed.length > 0; },
  // Up to `count` bytes of the first piece waiting.
  Take(count) {
    if (typed.length === 0)
      return { bytes: new Uint8Array(0), mayRepeat: true };
    const piece = typed[0];
    const bytes = piece.bytes.subarray(0, count);
    piece.bytes = piece.bytes.subarray(count);
    if (piece.bytes.length === 0)
      typed.shift();
    return { bytes, mayRepeat: piece.mayRepeat };
  },
  // Settles once a key is waiting or `milliseconds` have passed; -1: no time limit.
  Wait(milliseconds) {
    return new Promise((resolve) => {
      const timer = milliseconds >= 0 ? setTimeout(() => wake(), milliseconds) : undefined;
      wake = () => {
        clearTimeout(timer);
        wake = null;
        resolve();
      };
    });
  },
};
terminal.onData((data) => page.Type(data, true));
ConnectTouchKeys(terminal, document.getElementById("touch-keys"), terminal.element.querySelector(".xterm-screen"),
  (data) => page.Type(data, false));
// For whoever drives the page (its tests): the terminal, and the input the game is handed.
window.paddleTerminal = terminal;
window.paddlePage = page;

// A game is a new instance of the module: main runs in it as in a process of its own (no
// arguments: argv holds only its closing null pointer), and what it returns is passed to exit,
// as a C runtime does when main returns.
async function Play() {
  typed = [];
  running = true;
  ShowEnded(false);
  terminal.reset();
  terminal.focus();
  const game = await CreatePaddle({ page, noInitialRun: true });
  document.getElementById("served").hidden = true;
  const status = await game.ccall("main", "number", ["number", "array"], [0, new Uint8Array(4)], { async: true });
  try {
    game._exit(status);
  } catch (exit) {
    if (exit.name !== "ExitStatus")
      throw exit;
  }
  running = false;
  ShowEnded(true);
}

// The keys stay with the terminal, and xterm.js keeps those it sends from the browser: F1 is the
// game's help, not the browser's. A click beside the terminal leaves it the focus, since a key
// pressed at once would reach the browser before a focus given back later; where the page loses
// the focus all the same, it is given back.
document.addEventListener("mousedown", (event) => {
  if (!terminal.element.contains(event.target))
    event.preventDefault();
});
terminal.textarea.addEventListener("blur", () => setTimeout(() => terminal.focus()));
document.getElementById("again").addEventListener("click", Play);
Play();
