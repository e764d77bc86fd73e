// kestrova-web's page: an 80x25 xterm.js terminal joined to a door over a WebSocket. Only the
// keys the program understands are sent (arrows, ESC, ENTER, the character keys; on a touch
// screen also from a key bar); long pastes are refused; the screen takes the largest font that
// fits; when the line drops, the page calls back by itself while the board keeps the call; when
// the call ends, the page says why and how to call again.
"use strict";

(() => {
  const Columns = 80;
  const Rows = 25;
  const LongestPaste = 256;
  const SmallestFont = 4;
  const LargestFont = 36;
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
  // The key bar of a touch screen: each button's face, its name for a screen reader, and what
  // it types: the bytes of that key on a keyboard (an arrow as the terminal's cursor-key mode
  // sends it).
  const KeyBar = [
    { face: "ESC", name: "Escape", keys: "\x1b" },
    { face: "←", name: "Left", arrow: "D" },
    { face: "↑", name: "Up", arrow: "A" },
    { face: "↓", name: "Down", arrow: "B" },
    { face: "→", name: "Right", arrow: "C" },
    { face: "ENTER", name: "Enter", keys: "\r" },
    { face: "T", name: "T", keys: "t" },
  ];
  // Where the browser keeps the screen-reader switch.
  const ScreenReaderSetting = "kestrova-web.screen-reader";
  // The door's last notice when it ends a call itself (time up, no key for too long).
  const DoorEndNotice = /[A-Z][^│|]*: this call has ended\./;
  const CallAgain = "To call again, reload this page or press Call again.";
  // The page's title: the call's state, for the tab and a screen reader.
  const Titles = {
    calling: "Kestrova — calling", connected: "Kestrova — connected", ended: "Kestrova — call ended",
  };
  const showCallState = (state) => { document.title = Titles[state]; };
  // Where the browser keeps the brighter-colours switch, and the contrast it asks for (the
  // door's dark blue and red on black are below it).
  const BrighterColoursSetting = "kestrova-web.brighter-colours";
  const BrighterContrast = 4.5;
  const LineDropped = "The line was dropped: the connection to the board was lost.";
  const NoAnswer = "The board could not be reached.";
  const LineLost = "The line was lost. Calling back…";
  // Where a dropped call is called back, and the pauses between tries: growing, then even.
  const CallBackPath = "/call/resume";
  const CallBackPauses = [1000, 2000, 4000, 8000, 10000];
  // A random name for this browser's session, which a proxy in front of several servers hashes
  // to send a call back to the server of its call.
  const RouteCookie = "kestrova_route";

  const element = (id) => document.getElementById(id);
  const status = element("status");
  const say = (text, ended) => {
    status.textContent = text;
    status.classList.toggle("ended", Boolean(ended));
  };
  const touchScreen = () =>
    navigator.maxTouchPoints > 0 || window.matchMedia("(any-pointer: coarse)").matches;

  // The part of the window the caller sees: the visual viewport, which a phone's keyboard
  // shortens, where the browser has one.
  const seenArea = () => {
    const seen = window.visualViewport;
    if (!seen) return { width: window.innerWidth, height: window.innerHeight, top: 0 };
    return { width: seen.width, height: seen.height, top: seen.offsetTop };
  };
  // Phones are narrower than this upright; tablets are not.
  const WidestPhone = 600;

  // The terminal's font, whole pixels: the largest at which all 80x25 cells fit the part of the
  // window the caller sees, beside or above what goes with the screen, measured from the drawn
  // screen (never below SmallestFont). A touch screen on its side takes the key bar beside the
  // screen where that gives the larger font.
  const fitScreen = (terminal) => {
    const touch = touchScreen();
    const seen = seenArea();
    document.documentElement.style.setProperty("--seen-height", `${seen.height}px`);
    document.documentElement.style.setProperty("--seen-top", `${seen.top}px`);
    document.body.classList.toggle("touch", touch);
    const upright = seen.height > seen.width;
    element("turn").hidden = !(touch && upright);
    element("turn").textContent = Math.min(window.screen.width, window.screen.height) < WidestPhone
      ? "Turn your phone sideways for a larger screen." : "Turn the screen sideways for a larger screen.";
    const drawn = terminal.element.querySelector(".xterm-screen");
    const largestFont = (beside) => {
      document.body.classList.toggle("beside", beside);
      const room = beside
        ? { width: seen.width - element("below").offsetWidth, height: seen.height }
        : { width: seen.width,
          height: seen.height - element("below").offsetHeight - element("turn").offsetHeight };
      const fitsAt = (size) => {
        terminal.options.fontSize = size;
        const box = drawn.getBoundingClientRect();
        return box.width <= room.width && box.height <= room.height;
      };
      // Beside a screen it must fit in height itself (not with a phone's keyboard up, say).
      if (beside && element("below").offsetHeight > seen.height) return 0;
      let size = terminal.options.fontSize;
      while (size > SmallestFont && !fitsAt(size)) size -= 1;
      while (size < LargestFont && fitsAt(size + 1)) size += 1;
      return size;
    };
    const under = largestFont(false);
    const beside = touch && !upright && !document.body.classList.contains("ended") ? largestFont(true) : 0;
    document.body.classList.toggle("beside", beside > under);
    const size = Math.max(under, beside);
    terminal.options.fontSize = size;
  };

  // The screen opens in the browser's monospace font and takes the page's own when it has come
  // (at once when the browser has kept it): the cells are measured again and the screen refitted.
  const WebFont = '"Kestrova Mono"';
  const FallbackFonts = '"DejaVu Sans Mono", monospace';
  const WithWebFont = `${WebFont}, ${FallbackFonts}`;
  const webFontReady = () => !document.fonts || document.fonts.check(`16px ${WebFont}`);
  const takeWebFont = (terminal) => {
    if (terminal.options.fontFamily === WithWebFont) {
      document.body.classList.add("web-font");
      return;
    }
    document.fonts.load(`16px ${WebFont}`).then((faces) => {
      if (faces.length === 0) return;  // no font served: the fallback stays
      document.body.classList.add("web-font");
      terminal.options.fontFamily = WithWebFont;
      fitScreen(terminal);
    }, () => undefined);
  };

  const keysOfButton = (terminal, button) => {
    if (!button.arrow) return button.keys;
    return (terminal.modes.applicationCursorKeysMode ? "\x1bO" : "\x1b[") + button.arrow;
  };

  // Buttons keep the focus where it was (a soft keyboard stays as it is) and type as keys do.
  const makeKeyBar = (terminal) => {
    const bar = element("keys");
    for (const key of KeyBar) {
      const button = document.createElement("button");
      button.type = "button";
      button.textContent = key.face;
      button.setAttribute("aria-label", key.name);
      button.addEventListener("mousedown", (event) => event.preventDefault());
      button.addEventListener("click", () => terminal.input(keysOfButton(terminal, key), true));
      bar.append(button);
    }
  };

  const readSetting = (name) => {
    try {
      return window.localStorage.getItem(name) === "on";
    } catch {
      return false;  // storage refused (private window, blocked cookies): off
    }
  };
  const keepSetting = (name, on) => {
    try {
      window.localStorage.setItem(name, on ? "on" : "off");
    } catch {
      // Not kept: this page still has it.
    }
  };

  // A switch under the screen (a toggle button saying "on" or "off"), as the browser last had
  // it; `apply` puts it in force.
  const makeSwitch = (terminal, id, setting, apply) => {
    const button = element(id);
    let on = false;
    const set = (value) => {
      on = value;
      apply(on);
      button.setAttribute("aria-pressed", String(on));
      element(`${id}-state`).textContent = on ? "on" : "off";
    };
    set(readSetting(setting));
    button.addEventListener("click", () => {
      set(!on);
      keepSetting(setting, on);
      // The keys go to the door again (a phone's keyboard comes up only when the screen is tapped).
      if (!touchScreen()) terminal.focus();
    });
  };

  // xterm.js's screen-reader mode (the rows in the page's accessibility tree, changed lines
  // announced), and the brighter colours (every colour raised to a contrast of 4.5:1 against
  // its background; off, the door's colours are exactly the PC's).
  const makeSwitches = (terminal) => {
    makeSwitch(terminal, "reader", ScreenReaderSetting, (on) => {
      terminal.options.screenReaderMode = on;
      silenceTerminalLiveRegion(terminal);
    });
    makeSwitch(terminal, "brighter", BrighterColoursSetting,
      (on) => { terminal.options.minimumContrastRatio = on ? BrighterContrast : 1; });
  };

  // What a screen reader is told, with the switch on, comes from the page, not from xterm.js's
  // own live region (which strings the characters together in the order they were drawn, the
  // clock's seconds among them): each row that changed, apart from the next, without the frames'
  // box-drawing characters; a row whose only change is the clock's time is not told again.
  const Clock = /\b\d{1,2}:\d\d:\d\d ?[ap]m\b/gi;
  const FrameCharacters = /[\u2500-\u259f]/g;
  const TellAfter = 100;  // ms without output: the screen is drawn
  const spoken = (row) => row.replace(FrameCharacters, " ").replace(/\s+/g, " ").trim();
  const silenceTerminalLiveRegion = (terminal) => {
    const region = terminal.element.querySelector(".live-region");
    if (!region) return;
    region.setAttribute("aria-live", "off");
    region.setAttribute("aria-hidden", "true");
  };
  // The rows xterm.js puts in the accessibility tree, for a screen reader to go through: the
  // frames' characters made blanks (same columns), so that they are not read out either.
  const blankFramesInTree = (terminal) => {
    const blank = () => {
      for (const row of terminal.element.querySelectorAll(".xterm-accessibility-tree > div")) {
        if (FrameCharacters.test(row.textContent)) row.textContent = row.textContent.replace(FrameCharacters, " ");
        FrameCharacters.lastIndex = 0;
      }
    };
    new MutationObserver(blank).observe(terminal.element, { subtree: true, childList: true, characterData: true });
  };
  const tellChangedRows = (terminal) => {
    const region = element("spoken");
    let told = [];  // each row as last told, its clock left out
    let waiting = null;
    const tell = () => {
      waiting = null;
      if (!terminal.options.screenReaderMode) {
        told = [];
        region.replaceChildren();
        return;
      }
      silenceTerminalLiveRegion(terminal);
      const buffer = terminal.buffer.active;
      const rows = Array.from({ length: Rows }, (_, row) => buffer.getLine(row).translateToString(true));
      const changed = rows.filter((row, index) => spoken(row.replace(Clock, "")) !== told[index])
        .map(spoken).filter(Boolean);
      told = rows.map((row) => spoken(row.replace(Clock, "")));
      if (changed.length === 0) return;
      region.replaceChildren(...changed.map((text) => {
        const line = document.createElement("p");
        line.textContent = text;
        return line;
      }));
    };
    terminal.onWriteParsed(() => { waiting ??= setTimeout(tell, TellAfter); });
  };

  // Text that comes without keys of its own (dictation, voice control, a tapped suggestion, a
  // phone keyboard that composes words) is typed as keys are, letter by letter as it comes; a
  // key of the keyboard is left to xterm.js. The terminal's field never keeps what was typed.
  const takeTextInput = (terminal) => {
    const field = terminal.textarea;
    const screen = element("screen");
    let keyDown = false;   // a key of the keyboard is down: xterm.js types it
    let composed = null;   // the composition's text so far, while one is open
    const type = (text) => {
      if (text) terminal.input(text, true);
    };
    // Of a composition, the letters beyond what was typed of it already.
    const typeComposed = (text) => {
      let same = 0;
      while (same < text.length && same < composed.length && text[same] === composed[same]) same++;
      type(text.slice(same));
      composed = text;
    };
    const ours = (listener) => (event) => {
      if (event.target !== field) return;
      event.stopPropagation();  // xterm.js's own listeners, on the field, do not see it
      listener(event);
    };
    screen.addEventListener("keydown", (event) => {
      if (event.target !== field) return;
      keyDown = !(event.isComposing || event.keyCode === 229);
      if (!keyDown) event.stopPropagation();  // a composing keyboard's key: its text follows
    }, true);
    screen.addEventListener("keyup", () => { keyDown = false; }, true);
    screen.addEventListener("compositionstart", ours(() => { composed = ""; }), true);
    screen.addEventListener("compositionupdate", ours(() => undefined), true);
    screen.addEventListener("compositionend", ours((event) => {
      typeComposed(event.data || "");
      composed = null;
      setTimeout(() => { if (composed === null) field.value = ""; }, 0);
    }), true);
    screen.addEventListener("input", ours((event) => {
      const text = event.data ?? event.dataTransfer?.getData("text/plain") ?? "";
      if (event.inputType === "insertCompositionText" && composed !== null) typeComposed(text);
      else if (event.inputType === "insertText" || event.inputType === "insertReplacementText") {
        if (!keyDown) type(text);
      }
      if (composed === null) field.value = "";
    }), true);
  };

  // Tab and Shift+Tab are the browser's (the door has no use for them): a keyboard leaves the
  // screen for the buttons and comes back; the terminal's field says so to a screen reader.
  const letTabLeave = (terminal) => {
    terminal.attachCustomKeyEventHandler((event) => event.key !== "Tab");
    terminal.textarea.setAttribute("aria-describedby", "tab-hint");
  };

  // Why the call ended: the door's own last notice where it drew one, else the server's words
  // (its close frame), else a line that went (or never came) without a word.
  const endOfCall = (terminal, event, opened) => {
    const buffer = terminal.buffer.active;
    for (let row = 0; row < Rows; row++) {
      const line = buffer.getLine(row);
      const notice = line && DoorEndNotice.exec(line.translateToString(true));
      if (notice) return notice[0];
    }
    if (event.reason) return event.reason;
    if (event.wasClean) return "The call has ended.";
    return opened ? LineDropped : NoAnswer;
  };

  const keepRouteCookie = () => {
    if (document.cookie.split("; ").some((cookie) => cookie.startsWith(`${RouteCookie}=`))) return;
    const bytes = crypto.getRandomValues(new Uint8Array(8));
    const route = Array.from(bytes, (byte) => byte.toString(16).padStart(2, "0")).join("");
    const secure = location.protocol === "https:" ? "; Secure" : "";
    document.cookie = `${RouteCookie}=${route}; Path=/; SameSite=Strict${secure}`;
  };

  const start = () => {
    const terminal = new Terminal({
      cols: Columns, rows: Rows, scrollback: 0, theme: Theme,
      fontFamily: webFontReady() ? WithWebFont : FallbackFonts,
      fontSize: SmallestFont, lineHeight: 1, letterSpacing: 0,
      fontWeight: "normal", fontWeightBold: "normal", drawBoldTextInBrightColors: true,
      customGlyphs: true, cursorBlink: false, cursorStyle: "underline",
      allowProposedApi: false, disableStdin: false, convertEol: false,
      rightClickSelectsWord: false, macOptionIsMeta: false,
    });
    window.kestrovaTerminal = terminal;  // for scripts and accessibility tools
    terminal.open(element("screen"));
    makeKeyBar(terminal);
    makeSwitches(terminal);
    letTabLeave(terminal);
    tellChangedRows(terminal);
    blankFramesInTree(terminal);
    takeTextInput(terminal);
    fitScreen(terminal);
    takeWebFont(terminal);
    // Turning a phone, resizing the window, a longer status line: fitted again.
    window.addEventListener("resize", () => fitScreen(terminal));
    // A phone's keyboard coming up or going: the screen and the key bar fitted to what is seen.
    window.visualViewport?.addEventListener("resize", () => fitScreen(terminal));
    window.visualViewport?.addEventListener("scroll", () => fitScreen(terminal));
    new ResizeObserver(() => fitScreen(terminal)).observe(element("below"));
    // A tap on the screen brings up a phone's keyboard for the letters and digits.
    element("screen").addEventListener("click", () => terminal.focus());

    const scheme = location.protocol === "https:" ? "wss:" : "ws:";
    const connectedText = () => (touchScreen() ? "Connected. Tap the screen to type."
      : "Connected. The keys: arrows, ESC, ENTER and the letters; Tab goes to the buttons.");
    // The line in use; whether the first call got through; whether keys go to the door now;
    // the call's call-back token (the board sends it, and a new one at each return), how long
    // the board waits for a call back, and until when it does; the next try's timer.
    let socket = null;
    let opened = false;
    let live = false;
    let token = null;
    let resumeMinutes = 0;
    let callBackUntil = 0;
    let tries = 0;
    let pause = null;

    const endCall = (event) => {
      live = false;
      terminal.options.disableStdin = true;
      terminal.options.cursorStyle = "block";
      // Once the door's last output is on the screen (writes are drawn in turn).
      terminal.write("", () => {
        document.body.classList.add("ended");
        say(`${endOfCall(terminal, event, opened)} ${CallAgain}`, true);
        showCallState("ended");
        element("again").hidden = false;
        element("call-again").focus();
      });
    };

    // The board's text messages: the call-back token. One after a call back says the call is
    // taken back: keys go to the door again (the door draws its whole screen anew).
    const takeToken = (text) => {
      let message = null;
      try {
        message = JSON.parse(text);
      } catch {
        return;
      }
      if (!message || typeof message.token !== "string") return;
      token = message.token;
      resumeMinutes = Number(message.minutes) || 0;
      if (!live) {
        live = true;
        tries = 0;
        showCallState("connected");
        say(connectedText());
      }
    };

    // A line that went without a close frame (1006: the board's own ends all send one), while
    // the board keeps the call: called back with growing pauses until the board's time is up.
    const wentWithoutWord = (event) => event.code === 1006;
    const mayCallBack = (event) => token !== null && wentWithoutWord(event) &&
      Date.now() < callBackUntil;
    const callBack = () => {
      live = false;
      showCallState("calling");
      say(LineLost);
      const wait = CallBackPauses[Math.min(tries, CallBackPauses.length - 1)];
      tries += 1;
      pause = setTimeout(callBackNow, wait);
    };
    const callBackNow = () => {
      clearTimeout(pause);
      pause = null;
      dial(CallBackPath);
    };

    function dial(path) {
      const line = new WebSocket(`${scheme}//${location.host}${path}`);
      line.binaryType = "arraybuffer";
      const previous = socket;
      socket = line;
      // A line still open that the page gave up on (the network changed): the board drops it
      // when this one takes the call.
      if (previous && previous.readyState === WebSocket.OPEN) previous.onclose = null;
      line.onopen = () => {
        if (line !== socket) return;
        if (path === CallBackPath) {
          line.send(token);
          return;
        }
        opened = true;
        live = true;
        showCallState("connected");
        say(connectedText());
        terminal.focus();
      };
      line.onmessage = (event) => {
        if (line !== socket) return;
        if (typeof event.data === "string") return takeToken(event.data);
        terminal.write(new Uint8Array(event.data));
      };
      line.onclose = (event) => {
        if (line !== socket) return;
        if (live && token !== null && wentWithoutWord(event)) {
          callBackUntil = Date.now() + resumeMinutes * 60000;
        }
        if (mayCallBack(event)) return callBack();
        endCall(event);
      };
    }
    keepRouteCookie();
    dial("/call");

    // A page that wakes (shown again, thawed, back from the browser's cache, on a network
    // again) calls back at once: a line it still thinks open may have gone meanwhile.
    const wake = () => {
      if (pause !== null) return callBackNow();
      if (live && token !== null && socket.readyState === WebSocket.OPEN) {
        live = false;
        callBackUntil = Date.now() + resumeMinutes * 60000;
        dial(CallBackPath);
      }
    };
    document.addEventListener("visibilitychange", () => {
      if (document.visibilityState === "visible" && pause !== null) callBackNow();
    });
    document.addEventListener("resume", wake);
    window.addEventListener("online", wake);
    window.addEventListener("pageshow", (event) => { if (event.persisted) wake(); });
    // Leaving the page hangs up at once (the board need not wait for a call back).
    window.addEventListener("pagehide", (event) => {
      if (!event.persisted && socket && socket.readyState === WebSocket.OPEN) socket.close(1000);
    });

    // A paste longer than a few hundred bytes would be a storm of keys: refused whole.
    terminal.element.addEventListener("paste", (event) => {
      const text = event.clipboardData ? event.clipboardData.getData("text") : "";
      if (text.length > LongestPaste) {
        event.preventDefault();
        event.stopImmediatePropagation();
        say(`That paste is ${text.length} characters long; at most ${LongestPaste} are taken.`);
      }
    }, true);

    // Keys typed while the line is down, or before the call is back, are dropped.
    terminal.onData((data) => {
      if (!live || socket.readyState !== WebSocket.OPEN) return;
      const keys = data.replace(/\n/g, "\r");
      if (keys.length > LongestPaste || !AllowedInput.test(keys)) return;
      socket.send(new TextEncoder().encode(keys));
    });
  };

  element("call-again").addEventListener("click", () => location.reload());
  start();
})();
