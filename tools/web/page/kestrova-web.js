// kestrova-web's page: an 80x25 xterm.js terminal joined to a door over a WebSocket. Only the
// keys the program understands are sent (arrows, ESC, ENTER, the character keys); long pastes
// are refused; when the call ends, the page says so and how to call again.
"use strict";

(() => {
  const Columns = 80;
  const Rows = 25;
  const LongestPaste = 256;
  // The PC's sixteen colours.
  const Theme = {
    background: "#000000", foreground: "#aaaaaa", cursor: "#aaaaaa",
    black: "#000000", red: "#aa0000", green: "#00aa00", yellow: "#aa5500",
    blue: "#0000aa", magenta: "#aa00aa", cyan: "#00aaaa", white: "#aaaaaa",
    brightBlack: "#555555", brightRed: "#ff5555", brightGreen: "#55ff55", brightYellow: "#ffff55",
    brightBlue: "#5555ff", brightMagenta: "#ff55ff", brightCyan: "#55ffff", brightWhite: "#ffffff",
  };
  // Arrows (normal and application mode), ESC, ENTER, and runs of printable ASCII characters.
  const AllowedInput = /^(?:\x1b\[[ABCD]|\x1bO[ABCD]|\x1b|\r|[\x20-\x7e]+)$/;

  const status = document.getElementById("status");
  const again = document.getElementById("again");
  const say = (text, ended) => {
    status.textContent = text;
    status.classList.toggle("ended", Boolean(ended));
  };

  // The largest whole font size at which 80x25 cells fit the window (DejaVu Sans Mono cells
  // are 0.602 of the size wide and 1.164 high), never below 10 px.
  const fittingFontSize = () => {
    const width = (window.innerWidth - 16) / (Columns * 0.602);
    const height = (window.innerHeight - 96) / (Rows * 1.17);
    return Math.max(10, Math.min(36, Math.floor(Math.min(width, height))));
  };

  const start = () => {
    const terminal = new Terminal({
      cols: Columns, rows: Rows, scrollback: 0, theme: Theme,
      fontFamily: '"Kestrova Mono", "DejaVu Sans Mono", monospace',
      fontSize: fittingFontSize(), lineHeight: 1, letterSpacing: 0,
      fontWeight: "normal", fontWeightBold: "normal", drawBoldTextInBrightColors: true,
      customGlyphs: true, cursorBlink: false, cursorStyle: "underline",
      allowProposedApi: false, disableStdin: false, convertEol: false,
      rightClickSelectsWord: false, macOptionIsMeta: false,
    });
    window.kestrovaTerminal = terminal;  // for scripts and accessibility tools
    terminal.open(document.getElementById("screen"));
    window.addEventListener("resize", () => { terminal.options.fontSize = fittingFontSize(); });

    const scheme = location.protocol === "https:" ? "wss:" : "ws:";
    const socket = new WebSocket(`${scheme}//${location.host}/call`);
    socket.binaryType = "arraybuffer";
    socket.onopen = () => {
      say("Connected. The keys: arrows, ESC, ENTER and the letters.");
      terminal.focus();
    };
    socket.onmessage = (event) => terminal.write(new Uint8Array(event.data));
    socket.onclose = (event) => {
      const why = event.reason ? `${event.reason} ` : "The call has ended. ";
      say(`${why}To call again, reload this page or press Call again.`, true);
      terminal.options.disableStdin = true;
      terminal.options.cursorStyle = "block";
      again.hidden = false;
    };

    // A paste longer than a few hundred bytes would be a storm of keys: refused whole.
    terminal.element.addEventListener("paste", (event) => {
      const text = event.clipboardData ? event.clipboardData.getData("text") : "";
      if (text.length > LongestPaste) {
        event.preventDefault();
        event.stopImmediatePropagation();
        say(`That paste is ${text.length} characters long; at most ${LongestPaste} are taken.`);
      }
    }, true);

    terminal.onData((data) => {
      if (socket.readyState !== WebSocket.OPEN) return;
      const keys = data.replace(/\n/g, "\r");
      if (keys.length > LongestPaste || !AllowedInput.test(keys)) return;
      socket.send(new TextEncoder().encode(keys));
    });
  };

  document.getElementById("call-again").addEventListener("click", () => location.reload());
  // The cell size is measured from the font: load it first (a missing font falls back).
  const fontLoaded = document.fonts ? document.fonts.load('16px "Kestrova Mono"') : Promise.resolve();
  fontLoaded.catch(() => undefined).then(start);
})();
