// A call that lives through a dropped line, in Debian's chromium: a relay between the browser and
// kestrova-web cuts every connection mid-call (a search item set, a home in the long view) and
// takes none for a while; the page calls back by itself and, once back, shows the door's screen
// cell for cell as it was, and goes on. Past --resume-minutes the call ends as a hang-up does.
import { test } from "node:test";
import assert from "node:assert/strict";
import net from "node:net";
import { isDeepStrictEqual } from "node:util";
import {
  startServer, waitFor, until, waitForScreen, processAlive, doorPids, setUpBrowserTests,
} from "./web_lib.mjs";

let work;
let browser;
setUpBrowserTests("kestrova-web-call-back", (made) => ({ work, browser } = made), { server: false });

// A relay on a port of its own to a kestrova-web that allows its origin. cut(ms) resets every
// connection through it and, for ms, resets each new one at once (a phone in a tunnel);
// silence() passes nothing more on the connections it has, closing none (a phone's line as it
// is when the phone has moved to another network), while new ones go through.
async function startRelay(serverArguments) {
  const sockets = new Set();
  let cutUntil = 0;
  let target = null;
  const relay = net.createServer((caller) => {
    caller.on("error", () => caller.destroy());
    if (Date.now() < cutUntil) return caller.resetAndDestroy();
    const board = net.connect(target.port, "127.0.0.1");
    for (const [from, to] of [[caller, board], [board, caller]]) {
      sockets.add(from);
      from.relayedTo = to;
      from.on("error", () => to.destroy());
      from.on("close", () => { sockets.delete(from); to.destroy(); });
      from.pipe(to);
    }
  });
  await new Promise((resolve) => relay.listen(0, "127.0.0.1", resolve));
  const url = `http://127.0.0.1:${relay.address().port}`;
  target = await startServer(work, ["--allowed-origin", url, ...serverArguments]);
  return {
    url,
    server: target,
    silence: () => {
      for (const socket of sockets) {
        socket.unpipe(socket.relayedTo);
        socket.pause();
      }
    },
    cut: (ms) => {
      cutUntil = Date.now() + ms;
      for (const socket of sockets) socket.resetAndDestroy();
    },
    stop: async () => {
      for (const socket of sockets) socket.destroy();
      await new Promise((resolve) => relay.close(resolve));
      await target.stop();
    },
  };
}

// Every cell of the page's terminal (its character and colours) and the cursor, but the long
// view's clock (row 1, columns 69 to 78), which the door keeps up to date.
const screenCells = (page) => page.evaluate(() => {
  const buffer = window.kestrovaTerminal.buffer.active;
  const rows = [];
  for (let y = 0; y < 25; y++) {
    const line = buffer.getLine(y);
    const cells = [];
    for (let x = 0; x < 80; x++) {
      const cell = line.getCell(x);
      const clock = y === 0 && x >= 68 && x < 78;
      cells.push(clock ? "(clock)" : `${cell.getChars() || " "}/${cell.getFgColorMode()}:` +
        `${cell.getFgColor()}/${cell.getBgColorMode()}:${cell.getBgColor()}/${cell.isBlink()}`);
    }
    rows.push(cells.join(""));
  }
  return { rows, cursor: [buffer.cursorX, buffer.cursorY] };
});

// The page's screen becomes the one given, cell for cell (it is drawn row by row).
async function expectScreen(page, wanted) {
  let got = null;
  await waitFor("the screen drawn anew", async () => {
    got = await screenCells(page);
    return isDeepStrictEqual(got, wanted);
  }).catch(() => undefined);
  assert.deepEqual(got, wanted);
}

const statusText = (page) => page.$eval("#status", (element) => element.textContent);
const CallAgain = "To call again, reload this page or press Call again.";

// A call through the relay, from the colour question to the long view of the first home of a
// search for 4 or more bedrooms; the page's text messages (the call-back tokens) are kept.
async function callToLongView(relay) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1100, height: 760 });
  const tokens = [];
  const devTools = await page.createCDPSession();
  await devTools.send("Network.enable");
  devTools.on("Network.webSocketFrameReceived", ({ response }) => {
    if (response.opcode === 1) tokens.push(JSON.parse(response.payloadData).token);
  });
  await page.goto(`${relay.url}/`);
  await waitForScreen(page, "Do you have a color monitor");
  const keys = [["y", "Kestrova Version 2.11"], ["x", "Security Level, Time Limits"],
    ["x", "Description Of Database"], ["ArrowDown", "requested by Web Operator"],
    ["Enter", "Search Database For Matches"], ["3", "Move Bedroom selector to Right"]];
  for (const [key, shows] of keys) {
    await page.keyboard.press(key);
    await waitForScreen(page, shows);
  }
  for (let i = 0; i < 4; i++) await page.keyboard.press("ArrowRight");
  await page.keyboard.press("Enter");
  await waitForScreen(page, "*(3) # Of Bedrooms  - 4 or more.");
  await page.keyboard.press("Enter");
  await waitForScreen(page, "Search Complete");
  await page.keyboard.press("x");
  await page.keyboard.press("ArrowDown");
  await page.keyboard.press("Enter");
  await waitForScreen(page, "View Menu");
  await page.keyboard.press("l");
  await waitForScreen(page, "Page 1 of 2");
  await waitForScreen(page, "<N>ext Home t<O>ggle Screens");  // its last row: the whole screen
  return { page, tokens };
}

const Cuts = [
  { name: "5 s", ms: 5000, serverArguments: [], back: true },
  { name: "60 s", ms: 60000, serverArguments: [], back: true },
  { name: "75 s, past --resume-minutes 1", ms: 75000, serverArguments: ["--resume-minutes", "1"],
    back: false },
];

async function cutLine({ ms, serverArguments, back }) {
  const relay = await startRelay(serverArguments);
  const { page, tokens } = await callToLongView(relay);
  try {
    const before = await screenCells(page);
    const door = doorPids(relay.server.child.pid)[0];
    relay.cut(ms);
    await waitFor("the page to call back", async () =>
      (await statusText(page)) === "The line was lost. Calling back…");
    // Keys typed while the line is down go nowhere; and the page's screen is wiped, as a
    // page's is that lost what the door drew meanwhile: only the door can draw it again.
    await page.keyboard.press("o");
    await page.evaluate(() => window.kestrovaTerminal.write("\x1b[0m\x1b[2J\x1b[Hwiped"));
    assert.ok(processAlive(door), "the door runs on while the line is down");
    if (!back) {
      await waitFor("the call to end", () => page.$eval("#again", (e) => !e.hidden), ms + 30000);
      assert.equal(await statusText(page),
        `The line was dropped: the connection to the board was lost. ${CallAgain}`);
      await until("the door to end", () => !processAlive(door));
      assert.match(relay.server.log, /UTC 127\.0\.0\.1 call 1 line down: caller hung up \(line dropped\); waiting 1 min for the caller to call back\n/);
      assert.match(relay.server.log, /UTC 127\.0\.0\.1 call 1 ended: caller hung up \(line dropped\), not called back within 1 min, door exit status 0, after \d+ s\n/);
      return;
    }
    await waitFor("the call to be back", async () =>
      (await statusText(page)).startsWith("Connected."), ms + 30000);
    // The door's screen, drawn anew: the same, cell for cell, but for the clock.
    await expectScreen(page, before);
    assert.equal(await statusText(page),
      "Connected. The keys: arrows, ESC, ENTER and the letters; Tab goes to the buttons.");
    // And the call goes on where it was.
    await page.keyboard.press("o");
    await waitForScreen(page, "Page 2 of 2");
    assert.match(relay.server.log, /UTC 127\.0\.0\.1 call 1 taken back after \d+ s down\n/);
    // A new token at each return, none of them ever in the log.
    assert.equal(tokens.length, 2);
    assert.notEqual(tokens[0], tokens[1]);
    for (const token of tokens) {
      assert.match(token, /^[0-9a-f]{64}$/);
      assert.ok(!relay.server.log.includes(token), "a token in the log");
    }
  } finally {
    await page.close();
    await relay.stop();
  }
}

test("a dropped line is called back, and the screen is the door's as it was", { concurrency: true },
  async (t) => {
    await Promise.all(Cuts.map((cut) => t.test(`cut for ${cut.name}`, () => cutLine(cut))));
  });

// A page that wakes calls back at once: a phone's tab thawed (the page's "resume"), or a phone
// on a network again ("online"), while the line it still thinks open has gone quiet for good.
const Wakes = [
  { name: "a frozen page is thawed", sleep: (devTools) =>
    devTools.send("Page.setWebLifecycleState", { state: "frozen" }),
  wake: (devTools) => devTools.send("Page.setWebLifecycleState", { state: "active" }) },
  { name: "a phone is on a network again", sleep: (devTools) =>
    devTools.send("Network.emulateNetworkConditions",
      { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 }),
  wake: (devTools) => devTools.send("Network.emulateNetworkConditions",
    { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 }) },
];

for (const { name, sleep, wake } of Wakes) {
  test(`when ${name}, the page calls back and the screen is the door's as it was`, async () => {
    const relay = await startRelay([]);
    const { page, tokens } = await callToLongView(relay);
    try {
      const before = await screenCells(page);
      const devTools = await page.createCDPSession();
      relay.silence();
      await page.evaluate(() => window.kestrovaTerminal.write("\x1b[0m\x1b[2J\x1b[Hwiped"));
      await sleep(devTools);
      await wake(devTools);
      await expectScreen(page, before);
      await waitFor("the page to say it is connected", async () => (await statusText(page)) ===
        "Connected. The keys: arrows, ESC, ENTER and the letters; Tab goes to the buttons.");
      await page.keyboard.press("o");
      await waitForScreen(page, "Page 2 of 2");
      assert.match(relay.server.log, /UTC 127\.0\.0\.1 call 1 line down: line replaced by a call back; waiting 2 min for the caller to call back\n/);
      assert.match(relay.server.log, /UTC 127\.0\.0\.1 call 1 taken back after \d+ s down\n/);
      assert.equal(tokens.length, 2);
    } finally {
      await page.close();
      await relay.stop();
    }
  });
}
