// The game's keys on a touch screen: the key bar's buttons, and a vertical swipe on the
// terminal for Up and Down. Each sends the bytes xterm.js sends for that key, handed to the game
// as a press of its own (`Press`): a finger presses a key once, where a key held on a keyboard
// comes again and again, and the game drops those repeats.

// What xterm.js sends for each key; the arrows follow the terminal's cursor-key mode.
function KeyBytes(terminal, key) {
  const arrow = terminal.modes.applicationCursorKeysMode ? "\u001bO" : "\u001b[";
  return { Up: `${arrow}A`, Down: `${arrow}B`, Tab: "\t", Space: " ", F1: "\u001bOP", Esc: "\u001b" }[key];
}

// A button of the bar sends its key (its data-key) on each tap, and leaves the keys with the
// terminal.
function ConnectBar(terminal, bar, Press) {
  for (const button of bar.querySelectorAll("button")) {
    button.addEventListener("click", () => {
      Press(KeyBytes(terminal, button.dataset.key));
      terminal.focus();
    });
  }
}

// The pad moves three rows a key: a finger that travels three rows' height on the terminal sends
// one Up or Down, and as many as the steps it makes in one swipe, each step a press of its own
// however soon it follows the one before.
function ConnectSwipes(terminal, surface, Press) {
  let lastY = null;
  surface.addEventListener("touchstart", (event) => {
    lastY = event.touches[0].clientY;
  }, { passive: true });
  surface.addEventListener("touchmove", (event) => {
    event.preventDefault();
    const step = 3 * surface.getBoundingClientRect().height / terminal.rows;
    const y = event.touches[0].clientY;
    for (; Math.abs(y - lastY) >= step; lastY += Math.sign(y - lastY) * step)
      Press(KeyBytes(terminal, y < lastY ? "Up" : "Down"));
  }, { passive: false });
}

// The soft keyboard stays closed: it has none of the game's keys, and the bar has them all.
export function ConnectTouchKeys(terminal, bar, surface, Press) {
  terminal.textarea.setAttribute("inputmode", "none");
  ConnectBar(terminal, bar, Press);
  ConnectSwipes(terminal, surface, Press);
}
