// kestrova-web's page on phones, with a screen reader, and at the end of a call, in Debian's
// chromium with device emulation: the screen's fit and the key bar, the screen-reader switch and
// the accessibility tree, and what the page says when a line drops or the board ends a call.
// Leaves a screenshot of a phone on its side (web-phone.png, next to KESTROVA_WEB_SCREENSHOT).
import { test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import net from "node:net";
import path from "node:path";
import {
  Programs, requireTool, startServer, waitFor, waitForScreen, keyShowingDoor, bytesUntilQ,
  setUpBrowserTests, Desktop,
} from "./web_lib.mjs";

const { KnownDevices } = requireTool("puppeteer-core");

let work;
let server;
let browser;
setUpBrowserTests("kestrova-web-page", (made) => ({ work, server, browser } = made));

const Phone = KnownDevices["iPhone 13"].viewport;                    // 390 x 844, touch
const PhoneOnItsSide = KnownDevices["iPhone 13 landscape"].viewport; // 844 x 390, touch
const TouchDesktop = { width: 1920, height: 1080, deviceScaleFactor: 1, hasTouch: true };

async function openPage(viewport, url = `${server.url}/`) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  await page.goto(url);
  await waitForScreen(page, "Do you have a color monitor");
  // The screen is fitted again to the page's own font once it has come.
  await waitFor("the page's font", () => page.evaluate(() => document.body.classList.contains("web-font")));
  return page;
}

// Where the screen, the key bar and the hint are, and whether the page can scroll.
const layout = (page) => page.evaluate(() => {
  const box = (element) => {
    if (!element || element.offsetParent === null) return null;
    const { left, top, right, bottom, width } = element.getBoundingClientRect();
    return { left, top, right, bottom, width };
  };
  const root = document.documentElement;
  return {
    window: { width: window.innerWidth, height: window.innerHeight },
    scrolls: root.scrollWidth > root.clientWidth || root.scrollHeight > root.clientHeight ||
      document.body.scrollHeight > document.body.clientHeight,
    fontSize: window.kestrovaTerminal.options.fontSize,
    screen: box(document.querySelector(".xterm-screen")),
    keys: box(document.getElementById("keys")),
    turn: box(document.getElementById("turn")),
  };
});

const inside = (box, window) =>
  box.left >= 0 && box.top >= 0 && box.right <= window.width && box.bottom <= window.height;

// Waits until the window is that wide and the page has had its resize events (they come
// before the next frames are drawn); then its layout.
async function fittedTo(page, width) {
  await waitFor(`a window ${width} px wide`,
    async () => (await page.evaluate(() => window.innerWidth)) === width);
  await page.evaluate(() => new Promise((resolve) =>
    requestAnimationFrame(() => requestAnimationFrame(resolve))));
  return layout(page);
}

// Phones on their side as their browsers leave them (the address bar and the system's bars
// taken), and a tablet upright.
const sideways = (width, height) => ({ width, height, deviceScaleFactor: 3, isMobile: true,
  hasTouch: true, isLandscape: true });
const TabletUpright = { width: 768, height: 1024, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
const TurnPhone = "Turn your phone sideways for a larger screen.";

// Each window: the font, the narrowest cell, where the key bar shows (under the screen, beside
// it, or not at all) and the hint, if any.
const Windows = [
  { name: "a phone upright", viewport: Phone, fontSize: 8, cell: 4.8, keys: "under", turn: TurnPhone },
  { name: "a phone on its side", viewport: PhoneOnItsSide, fontSize: 14, cell: 8.4, keys: "beside",
    turn: null },
  { name: "a phone on its side, 750x340", viewport: sideways(750, 340), fontSize: 12, cell: 7,
    keys: "beside", turn: null },
  { name: "a phone on its side, 915x356", viewport: sideways(915, 356), fontSize: 13, cell: 7.8,
    keys: "beside", turn: null },
  { name: "a phone on its side, 667x331", viewport: sideways(667, 331), fontSize: 12, cell: 7,
    keys: "beside", turn: null },
  { name: "a tablet upright", viewport: TabletUpright, fontSize: 15, cell: 9, keys: "under",
    turn: "Turn the screen sideways for a larger screen." },
  { name: "a touch screen of 1920x1080", viewport: TouchDesktop, fontSize: 36, cell: 21,
    keys: "under", turn: null },
  { name: "a desktop window", viewport: Desktop, fontSize: 22, cell: 13, keys: null, turn: null },
];

for (const window of Windows) {
  test(`on ${window.name} the whole screen shows at the largest font that fits`, async () => {
    const page = await openPage(window.viewport);
    try {
      const got = await fittedTo(page, window.viewport.width);
      assert.equal(got.scrolls, false, "the page scrolls");
      assert.equal(got.fontSize, window.fontSize);
      assert.ok(inside(got.screen, got.window), `screen ${JSON.stringify(got.screen)}`);
      assert.ok(got.screen.width / 80 >= window.cell, `cells ${got.screen.width / 80} px wide`);
      assert.equal(Boolean(got.keys), Boolean(window.keys), "the key bar");
      if (window.keys) {
        assert.ok(inside(got.keys, got.window), `key bar ${JSON.stringify(got.keys)}`);
        if (window.keys === "under") assert.ok(got.keys.top >= got.screen.bottom, "the key bar is under the screen");
        else assert.ok(got.keys.left >= got.screen.right, "the key bar is beside the screen");
      }
      assert.equal(Boolean(got.turn), Boolean(window.turn), "the hint to turn the screen");
      if (window.turn) {
        assert.equal(await page.$eval("#turn", (element) => element.textContent), window.turn);
      }
    } finally {
      await page.close();
    }
  });
}

test("turning a phone fits the screen again, and the hint goes", async () => {
  const page = await openPage(Phone);
  try {
    assert.equal((await fittedTo(page, 390)).fontSize, 8);
    await page.setViewport(PhoneOnItsSide);
    const turned = await fittedTo(page, 844);
    assert.equal(turned.fontSize, 14);
    assert.equal(turned.turn, null);
    assert.equal(turned.scrolls, false);
    await page.setViewport(Phone);
    const back = await fittedTo(page, 390);
    assert.equal(back.fontSize, 8);
    assert.notEqual(back.turn, null);
  } finally {
    await page.close();
  }
});

const tapKey = (page, name) => page.tap(`#keys button[aria-label="${name}"]`);

test("on a phone, a tap brings up the keyboard and the key bar moves through the menu",
  async () => {
    const page = await openPage(PhoneOnItsSide);
    try {
      // A tap on the screen: the terminal's input has the focus (a phone's keyboard comes up).
      await page.tap(".xterm-screen");
      assert.equal(await page.evaluate(() => document.activeElement.className),
        "xterm-helper-textarea");
      await page.keyboard.type("y");
      await waitForScreen(page, "Kestrova Version 2.11");
      await page.keyboard.type("x");
      await waitForScreen(page, "Security Level, Time Limits");
      await page.keyboard.type("x");
      const menu = await waitForScreen(page, "Description Of Database");
      assert.match(menu[3], /^│ONE\.HMS +1 {2}\d\d\/\d\d\/\d\d->One home +│$/);
      assert.match(menu[4], /^│WEB\.HMS +21 {2}\d\d\/\d\d\/\d\d {2}Homes of the web test +│$/);

      // The key bar's down arrow moves the highlight; the focus stays on the terminal.
      await tapKey(page, "Down");
      const moved = await waitForScreen(page, "requested by Web Operator");
      assert.match(moved[3], /^│ONE\.HMS +1 {2}\d\d\/\d\d\/\d\d {2}One home +│$/);
      assert.match(moved[4], /^│WEB\.HMS +21 {2}\d\d\/\d\d\/\d\d->Homes of the web test +│$/);
      assert.equal(await page.evaluate(() => document.activeElement.className),
        "xterm-helper-textarea");
      const screenshot = process.env.KESTROVA_WEB_SCREENSHOT;
      if (screenshot) {
        // At two thirds of the phone's three device pixels a pixel: a picture of a common size.
        await page.screenshot({ path: path.join(path.dirname(screenshot), "web-phone.png"),
          clip: { x: 0, y: 0, width: PhoneOnItsSide.width, height: PhoneOnItsSide.height, scale: 2 / 3 } });
      }

      await tapKey(page, "Enter");
      const opened = await waitForScreen(page, "Search Database For Matches");
      assert.ok(opened.some((row) => row.includes("Search Database For Matches")));
    } finally {
      await page.close();
    }
  });

const KeyBarModes = [
  { name: "normal cursor keys", start: "",
    bytes: "1b 1b 5b 44 1b 5b 41 1b 5b 42 1b 5b 43 0d 74" },
  { name: "application cursor keys", start: "\x1b[?1h",
    bytes: "1b 1b 4f 44 1b 4f 41 1b 4f 42 1b 4f 43 0d 74" },
];

for (const mode of KeyBarModes) {
  test(`the key bar sends the bytes of the keyboard's keys (${mode.name})`, async () => {
    const door = keyShowingDoor(work, `show-keys-${mode.start.length}.mjs`, mode.start);
    const keysServer = await startServer(work, ["--kestrova", door]);
    const page = await browser.newPage();
    try {
      await page.setViewport(PhoneOnItsSide);
      await page.goto(`${keysServer.url}/`);
      await waitForScreen(page, "ready");
      for (const name of ["Escape", "Left", "Up", "Down", "Right", "Enter", "T"]) {
        await tapKey(page, name);
      }
      await page.keyboard.type("q");  // a last key, to know that everything before it has come
      // The door shows what each read brought, so keys that came together share a line.
      assert.equal(await bytesUntilQ(page), `${mode.bytes} 71`);
      assert.deepEqual(
        await page.$$eval("#keys button", (buttons) => buttons.map((button) => button.textContent)),
        ["ESC", "←", "↑", "↓", "→", "ENTER", "T"]);
    } finally {
      await page.close();
      await keysServer.stop();
    }
  });
}

// The names of the page's accessibility tree, depth first.
function accessibleNames(node, names = []) {
  if (!node) return names;
  if (node.name) names.push(node.name);
  for (const child of node.children || []) accessibleNames(child, names);
  return names;
}

const waitForAccessibleName = (page, text) => waitFor(`"${text}" in the accessibility tree`,
  async () => accessibleNames(await page.accessibility.snapshot()).some((name) => name.includes(text)));

test("the screen-reader switch puts the screen in the accessibility tree, and is remembered",
  async () => {
    const page = await openPage(Desktop);
    try {
      const pressed = () => page.$eval("#reader", (button) =>
        `${button.getAttribute("aria-pressed")} ${button.textContent}`);
      assert.equal(await pressed(), "false Screen reader off");
      assert.equal(accessibleNames(await page.accessibility.snapshot())
        .some((name) => name.includes("Do you have a color monitor")), false);

      await page.click("#reader");
      assert.equal(await pressed(), "true Screen reader on");
      await page.reload();
      await waitForScreen(page, "Do you have a color monitor");
      assert.equal(await pressed(), "true Screen reader on");
      await waitForAccessibleName(page, "Do you have a color monitor Y or N");

      await page.focus(".xterm-helper-textarea");
      for (const [key, screen] of [["y", "Kestrova Version 2.11"], ["x", "Security Level"],
        ["x", "Description Of Database"]]) {
        await page.keyboard.press(key);
        await waitForScreen(page, screen);
      }
      await waitForAccessibleName(page,
        "  Press <U>p <D>own to select database, ENTER to use, or Go <B>ack to the BBS");
      const names = accessibleNames(await page.accessibility.snapshot());
      // The frame's lines are blanks in the tree: not read out.
      assert.ok(names.some((name) => /^ ONE\.HMS {10}1 {2}\d\d\/\d\d\/\d\d->One home {39} $/.test(name)),
        names.join("\n"));
      assert.ok(names.some((name) =>
        /^ WEB\.HMS {9}21 {2}\d\d\/\d\d\/\d\d {2}Homes of the web test {26} $/.test(name)));
      assert.ok(!names.some((name) => /[\u2500-\u259f]/.test(name)), "a frame's character in the tree");

      // A search: four bedrooms or more (the item's number and four right arrows).
      await page.keyboard.press("Enter");
      await waitForScreen(page, "Search Database For Matches");
      await page.keyboard.press("3");
      await waitForScreen(page, "Move Bedroom selector to Right");
      for (let i = 0; i < 4; i++) await page.keyboard.press("ArrowRight");
      await page.keyboard.press("Enter");
      await waitForScreen(page, "*(3) # Of Bedrooms  - 4 or more.");
      await page.keyboard.press("Enter");
      await waitForScreen(page, "Search Complete");
      await waitForAccessibleName(page, "Search Complete");

      await page.click("#reader");
      assert.equal(await pressed(), "false Screen reader off");
      await page.reload();
      await waitForScreen(page, "Do you have a color monitor");
      assert.equal(await pressed(), "false Screen reader off");
    } finally {
      await page.close();
    }
  });

// A loopback relay in front of a server (set as its `board` once started, allowing the relay's
// origin) whose connections can all be cut at once, as a phone that changes networks cuts them
// (no closing handshake); with REFUSECALLS it lets the page through but cuts every call before
// its handshake, as a board that is gone.
async function startRelay(refuseCalls = false, serverArguments = []) {
  const sockets = new Set();
  let target = null;
  const relay = net.createServer((caller) => {
    // Kept from the start: a browser opens connections ahead of its requests, and may leave
    // one unused until the relay stops.
    sockets.add(caller);
    caller.on("close", () => sockets.delete(caller));
    caller.once("data", (request) => {
      if (refuseCalls && request.toString("latin1").startsWith("GET /call ")) {
        caller.destroy();
        return;
      }
      const board = net.connect(target.port, "127.0.0.1");
      board.write(request);
      for (const [from, to] of [[caller, board], [board, caller]]) {
        sockets.add(from);
        from.on("error", () => to.destroy());
        from.on("close", () => { sockets.delete(from); to.destroy(); });
        from.pipe(to);
      }
    });
    caller.on("error", () => caller.destroy());
  });
  await new Promise((resolve) => relay.listen(0, "127.0.0.1", resolve));
  const url = `http://127.0.0.1:${relay.address().port}`;
  target = await startServer(work, ["--allowed-origin", url, ...serverArguments]);
  return {
    url,
    cut: () => { for (const socket of sockets) socket.resetAndDestroy(); },
    stop: async () => {
      for (const socket of sockets) socket.destroy();
      await new Promise((resolve) => relay.close(resolve));
      await target.stop();
    },
  };
}

// The real door with --time-limit and a door file that has no minutes left.
function timeUpDoor() {
  const door = path.join(work, "time-up.sh");
  fs.writeFileSync(door, [
    "#!/bin/sh",
    "for argument; do [ \"$previous\" = --door-file ] && file=$argument; previous=$argument; done",
    "sed -i '9s/^[0-9]*/0/' \"$file\"",
    'case " $* " in *" --time-limit "*) ;; *) set -- "$@" --time-limit ;; esac',
    `exec '${Programs.kestrova}' "$@"`,
    "",
  ].join("\n"));
  fs.chmodSync(door, 0o755);
  return door;
}

const statusText = (page) => page.$eval("#status", (element) => element.textContent);
const CallAgain = "To call again, reload this page or press Call again.";

const Endings = [
  { name: "a dropped line", status: `The line was dropped: the connection to the board was lost. ${CallAgain}`,
    start: async () => {
      // A board that does not wait for a call back (call_back_test.mjs has those that do).
      const relay = await startRelay(false, ["--resume-minutes", "0"]);
      return { url: relay.url, end: async () => relay.cut(), stop: relay.stop };
    } },
  { name: "a call that never got through", status: `The board could not be reached. ${CallAgain}`,
    start: async () => {
      const relay = await startRelay(true);
      return { url: relay.url, end: async () => {}, stop: relay.stop };
    },
    waitFor: null },
  { name: "a board that closes", status: `The board is closing. Please call again later. ${CallAgain}`,
    start: async () => {
      const board = await startServer(work);
      return { url: board.url, end: () => board.stop(), stop: () => board.stop() };
    } },
  { name: "a caller's time that is up", status: `Your time is up: this call has ended. ${CallAgain}`,
    start: async () => {
      const board = await startServer(work, ["--kestrova", timeUpDoor()]);
      return { url: board.url, end: async () => {}, stop: () => board.stop() };
    },
    waitFor: "Your time is up" },
];

for (const ending of Endings) {
  test(`after ${ending.name} the page says why and offers one tap to call again`, async () => {
    const board = await ending.start();
    const page = await browser.newPage();
    try {
      await page.setViewport(PhoneOnItsSide);
      await page.goto(`${board.url}/`);
      if (ending.waitFor !== null) {
        await waitForScreen(page, ending.waitFor || "Do you have a color monitor");
      }
      await board.end();
      await waitFor("the page to say the call has ended",
        () => page.$eval("#again", (element) => !element.hidden));
      assert.equal(await statusText(page), ending.status);
      // The key bar has gone; the whole reason shows.
      const now = await layout(page);
      assert.equal(now.keys, null);
      assert.equal(now.scrolls, false);
      if (ending.name === "a dropped line") {
        await page.tap("#call-again");
        await waitForScreen(page, "Do you have a color monitor");
        assert.equal(await statusText(page), "Connected. Tap the screen to type.");
      }
    } finally {
      await page.close();
      await board.stop();
    }
  });
}
