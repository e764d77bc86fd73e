// Shared helpers of kestrova-web's tests: the built programs, a listing database written for the
// test, a server on a free loopback port, a WebSocket call, a browser and its page's terminal,
// and waits with a bound (never a fixed sleep).
import { before, after } from "node:test";
import { spawn, execFileSync } from "node:child_process";
import { createRequire } from "node:module";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

export const Programs = {
  web: process.env.KESTROVA_WEB,
  kestrova: process.env.KESTROVA,
  mkdb: process.env.KESTROVA_MKDB,
  pageDir: process.env.KESTROVA_WEB_PAGE_DIR,
  chromium: process.env.KESTROVA_CHROMIUM || "/usr/bin/chromium",
};

// The npm packages of src/web/package-lock.json, as `npm ci` put them in the build folder.
export const requireTool = createRequire(path.join(process.env.KESTROVA_NODE_MODULES || ".", "x.js"));

export function temporaryDirectory(prefix) {
  return fs.mkdtempSync(path.join(os.tmpdir(), `${prefix}-`));
}

// WEB, 21 homes whose fields follow from their number n (price 100000 + 5000 n, 3 + n mod 3
// bedrooms, 1500 + 10 n square feet), and ONE with a single home.
export function makeDatabases(dir) {
  const header = "price,area,streetNumber,streetPrefix,streetName,city,styleOfHome,bedrooms,baths," +
    "squareFeet,garageSize,garageDescription,yearBuilt,lotSize,numberOfAcres,heatingSystem," +
    "heatingSystemFuel,lotDescriptionA,lotDescriptionB,propertyZoning,mapPage,mapColumn,mapRow," +
    "notes1,notes2,notes3,notes4";
  const rows = [header];
  for (let n = 1; n <= 21; n++) {
    rows.push([100000 + 5000 * n, "141", 100 + n, "NE", `Alder Street ${n}`, "Portland", "Ranch",
      3 + (n % 3), "2", 1500 + 10 * n, 2, "Attach", 1950 + n, "50 x 120", "0.14", "Forced", "Gas",
      "Corner", "View", "R5", "612", "C", String((n % 9) + 1), `Notes one of home ${n}`,
      "Second line", "Third line", "Fourth line"].join(","));
  }
  fs.writeFileSync(path.join(dir, "web.csv"), rows.join("\n") + "\n");
  fs.writeFileSync(path.join(dir, "one.csv"),
    "price,area,streetNumber,streetName,city,bedrooms,baths,squareFeet\n250000,142,9,Birch Road,Gresham,2,1,900\n");
  execFileSync(Programs.mkdb, ["build", path.join(dir, "web.csv"), "--name", "WEB", "--description",
    "Homes of the web test", "--requested-by", "Web Operator", "--out", dir]);
  execFileSync(Programs.mkdb, ["build", path.join(dir, "one.csv"), "--name", "ONE", "--description",
    "One home", "--requested-by", "Second Operator", "--out", dir]);
  fs.rmSync(path.join(dir, "web.csv"));
  fs.rmSync(path.join(dir, "one.csv"));
}

// Waits until `check` returns something true (polling every 50 ms), for at most `ms`.
export async function waitFor(what, check, ms = 15000) {
  const end = Date.now() + ms;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// Waits, like waitFor, for what `check` looks for, with no bound of its own: for a server or a
// door to start or end, which a loaded machine may take long over. ctest's timeout is the one
// bound.
export const until = (what, check) => waitFor(what, check, Infinity);

// A kestrova-web on a free port of 127.0.0.1 with the test's databases; its log lines are kept.
export async function startServer(databaseDir, extraArguments = []) {
  const args = ["--listen", "127.0.0.1:0", "--kestrova", Programs.kestrova, "--dir", databaseDir,
    "--page-dir", Programs.pageDir, ...extraArguments];
  const child = spawn(Programs.web, args, { stdio: ["ignore", "ignore", "pipe"] });
  const server = { child, log: "", exited: null };
  child.stderr.setEncoding("utf8");
  child.stderr.on("data", (text) => { server.log += text; });
  child.on("exit", (code, signal) => { server.exited = { code, signal }; });
  const port = await until("the server to listen", () => {
    if (server.exited) throw new Error(`kestrova-web ended: ${server.log}`);
    const found = /listening on http:\/\/127\.0\.0\.1:(\d+)\//.exec(server.log);
    return found && Number(found[1]);
  });
  server.port = port;
  server.url = `http://127.0.0.1:${port}`;
  server.stop = async () => {
    if (server.exited) return;
    child.kill("SIGTERM");
    await until("the server to stop", () => server.exited);
  };
  return server;
}

// True while a process of that id exists (and is not a zombie).
export function processAlive(pid) {
  try {
    const state = fs.readFileSync(`/proc/${pid}/stat`, "utf8").split(") ")[1][0];
    return state !== "Z";
  } catch {
    return false;
  }
}

// The door processes the server has started: its children.
export function doorPids(serverPid) {
  try {
    return fs.readFileSync(`/proc/${serverPid}/task/${serverPid}/children`, "utf8")
      .trim().split(/\s+/).filter(Boolean).map(Number);
  } catch {
    return [];
  }
}

// A WebSocket call: to the server on `port` of 127.0.0.1 (its page's origin sent as Origin), or
// to `url` (through a proxy; `ca` the authority of a wss certificate), with `headers` and from
// `localAddress`; kept in the set `sockets` until it closes. Resolves with { socket, received,
// texts, closed, failed } once the door has sent the colour question (or, with `untilOpen`, once the
// call is open), or when the call is refused or closed.
export function openCall({ port, url = `ws://127.0.0.1:${port}/call`, headers = {}, localAddress,
  ca, sockets, untilOpen = false }) {
  const origin = port === undefined ? {} : { Origin: `http://127.0.0.1:${port}` };
  const options = { headers: { ...origin, ...headers }, localAddress };
  if (ca !== undefined) options.ca = ca;
  const WebSocket = requireTool("ws");
  const socket = new WebSocket(url, options);
  sockets?.add(socket);
  const result = { socket, received: "", texts: [], closed: null, failed: null };
  return new Promise((resolve) => {
    socket.on("message", (data, isBinary) => {
      // The board's own text messages (the call-back token) apart from the door's screen.
      if (!isBinary) return result.texts.push(data.toString("utf8"));
      result.received += data.toString("utf8");
      if (result.received.includes("Do you have a color monitor")) resolve(result);
    });
    if (untilOpen) socket.on("open", () => resolve(result));
    socket.on("close", (code, reason) => {
      sockets?.delete(socket);
      result.closed = { code, reason: reason.toString() };
      resolve(result);
    });
    socket.on("unexpected-response", (request, response) => {
      result.failed = `HTTP ${response.statusCode}`;
      resolve(result);
    });
    socket.on("error", (error) => {
      result.failed = error.message;
      resolve(result);
    });
  });
}

// Hangs up a call of openCall's and waits for it to close.
export async function hangUp(call) {
  call.socket.close();
  await until("the call to close", () => call.closed);
}

// Debian's chromium, headless, driven by puppeteer-core (chromium's sandbox refuses root), with
// the given arguments of chromium's besides.
export async function launchBrowser(extraArguments = []) {
  const puppeteer = requireTool("puppeteer-core");
  const args = ["--disable-gpu", "--no-first-run", "--disable-extensions", ...extraArguments];
  if (process.getuid() === 0) args.push("--no-sandbox");
  return puppeteer.launch({ executablePath: Programs.chromium, headless: true, args });
}

// The window of a desktop browser in these tests.
export const Desktop = { width: 1100, height: 760, deviceScaleFactor: 1 };

// What a test file of pages in a browser sets up before its tests and removes after them: a
// work directory (its name from `prefix`) with the test's databases, a browser, and a server on
// those databases (with `serverArguments(work)`; none when `server` is false). `made` is given
// them, as { work, server, browser }, once they are there.
export function setUpBrowserTests(prefix, made, { server = true, serverArguments = () => [] } = {}) {
  const setUp = {};
  before(async () => {
    setUp.work = temporaryDirectory(prefix);
    makeDatabases(setUp.work);
    if (server) setUp.server = await startServer(setUp.work, serverArguments(setUp.work));
    setUp.browser = await launchBrowser();
    made(setUp);
  });
  after(async () => {
    if (setUp.browser) await setUp.browser.close();
    if (setUp.server) await setUp.server.stop();
    if (setUp.work) fs.rmSync(setUp.work, { recursive: true, force: true });
  });
}

// The 25 rows of a page's terminal, each with its trailing blanks removed (blanks the program
// wrote count as text to the terminal).
export const screenRows = (page) => page.evaluate(() => {
  const buffer = window.kestrovaTerminal.buffer.active;
  return Array.from({ length: 25 },
    (_, row) => buffer.getLine(row).translateToString(true).replace(/ +$/, ""));
});

// Waits until some row of the page's terminal holds the text; returns the rows of that moment.
export async function waitForScreen(page, text) {
  let last = [];
  try {
    return await waitFor(`the screen to show "${text}"`, async () => {
      // While the page loads (or reloads) there is no terminal to read yet.
      const ready = await page.evaluate(() => Boolean(window.kestrovaTerminal)).catch(() => false);
      if (!ready) return null;
      last = await screenRows(page).catch(() => []);
      return last.some((row) => row.includes(text)) ? last : null;
    });
  } catch (error) {
    error.message += `\n${last.join("\n")}`;
    throw error;
  }
}

// A stand-in door in `dir` that writes `start` (a mode it sets), then "ready", then every byte
// it receives, in hexadecimal, one line a read ("got 61 62").
export function keyShowingDoor(dir, name = "show-keys.mjs", start = "") {
  const door = path.join(dir, name);
  fs.writeFileSync(door, [
    "#!/usr/bin/env node",
    `process.stdout.write(${JSON.stringify(start)} + "ready\\r\\n");`,
    "process.stdin.on(\"data\", (bytes) => process.stdout.write(",
    '  `got ${[...bytes].map((b) => b.toString(16).padStart(2, "0")).join(" ")}\\r\\n`));',
    "",
  ].join("\n"));
  fs.chmodSync(door, 0o755);
  return door;
}

// The bytes a keyShowingDoor has shown on the page's screen so far, in one line.
export const bytesShown = async (page) => (await screenRows(page))
  .filter((row) => row.startsWith("got ")).map((row) => row.slice(4)).join(" ");

// The bytes a keyShowingDoor has shown once a last "q" (71) has come.
export const bytesUntilQ = (page) => waitFor("the last key's 71", async () => {
  const bytes = await bytesShown(page);
  return bytes.endsWith("71") ? bytes : null;
});
