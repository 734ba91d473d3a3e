// The terminal keeps its 80x25 cells; its font size follows the window, so that the whole
// terminal fits in what the page's other lines leave of it, on any window and any device.

// The room left to the terminal's cells, in CSS pixels: the body's, less the page's other
// visible lines, the gaps between them and the terminal's own padding.
function Room(element) {
  const body = getComputedStyle(document.body);
  const pixels = (value) => parseFloat(value) || 0;
  const box = getComputedStyle(element);
  let width = document.documentElement.clientWidth - pixels(body.paddingLeft) - pixels(body.paddingRight);
  let height = document.documentElement.clientHeight - pixels(body.paddingTop) - pixels(body.paddingBottom);
  for (const other of document.body.children) {
    if (other !== element && other.getClientRects().length > 0)
      height -= other.getBoundingClientRect().height + pixels(body.rowGap);
  }
  width -= pixels(box.paddingLeft) + pixels(box.paddingRight);
  height -= pixels(box.paddingTop) + pixels(box.paddingBottom);
  return { width, height };
}

function ScreenSize(element) {
  const { width, height } = element.querySelector(".xterm-screen").getBoundingClientRect();
  return { width, height };
}

// The terminal's size follows the font size in proportion, but for the rounding of its rows to
// device pixels: the size is scaled from the present one to the room, and stepped down while
// that rounding still makes the terminal overflow it.
function Fit(terminal, element) {
  const room = Room(element);
  if (room.width <= 0 || room.height <= 0)
    return;
  let size = ScreenSize(element);
  let fontSize = terminal.options.fontSize;
  for (;;) {
    fontSize *= Math.min(room.width / size.width, room.height / size.height);
    terminal.options.fontSize = fontSize;
    size = ScreenSize(element);
    if (size.width <= room.width && size.height <= room.height)
      return;
    fontSize *= 0.99;
  }
}

// Fits the terminal now, and again whenever the window changes: a resize, a rotation, a zoom.
export function FitToWindow(terminal, element) {
  const refit = () => Fit(terminal, element);
  refit();
  window.addEventListener("resize", refit);
}
