// The page over a slow link: Debian's chromium loads kestrova-web's page under DevTools network
// throttling (400 kbit/s with 400 ms round trips, and 1.6 Mbit/s with 150 ms) and prints, for each
// build given, the bytes on the wire of a first load (the page's files and the call's first
// frames, headers included), the bytes of a reload, and the time from the start of the load to
// the colour question on the screen. Builds are taken in turn, ROUNDS times (3 unless told), so
// that a build before a change and one after it meet the same load; medians are printed.
//
//   node bench/load_page.mjs [--rounds N] BUILD [BUILD...]     (BUILD defaults to build/)
import { spawn, execFileSync } from "node:child_process";
import { createRequire } from "node:module";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { parseArgs } from "node:util";

const top = path.resolve(path.dirname(new URL(import.meta.url).pathname), "..");
const { values: options, positionals } = parseArgs({
  allowPositionals: true,
  options: { rounds: { type: "string" } },
});
const builds = (positionals.length ? positionals : [path.join(top, "build")]).map((b) => path.resolve(b));
const rounds = Number(options.rounds || 3);
const requireTool = createRequire(path.join(builds[0], "tools/web/npm/node_modules/x.js"));
const puppeteer = requireTool("puppeteer-core");

// The links: DevTools takes bytes a second and a latency added to each request.
const Links = [
  { name: "400 kbit/s, 400 ms", bitsPerSecond: 400000, latency: 400 },
  { name: "1.6 Mbit/s, 150 ms", bitsPerSecond: 1600000, latency: 150 },
];
const ColourQuestion = "Do you have a color monitor";
const LoadTimeout = 120000;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A kestrova-web of BUILD on a free loopback port, with a sample database of its own.
async function startServer(build, work) {
  execFileSync(path.join(build, "kestrova-mkdb"), ["sample", "--name", "METRO", "--homes", "200",
    "--out", work, "--force"]);
  const log = path.join(work, "web.log");
  const child = spawn(path.join(build, "tools/web/kestrova-web"), ["--listen", "127.0.0.1:0",
    "--kestrova", path.join(build, "kestrova"), "--dir", work, "--page-dir",
    path.join(build, "tools/web/page"), "--log", log], { stdio: "ignore" });
  const end = Date.now() + 10000;
  while (Date.now() < end) {
    const text = fs.existsSync(log) ? fs.readFileSync(log, "utf8") : "";
    const found = /listening on http:\/\/127\.0\.0\.1:(\d+)\//.exec(text);
    if (found) return { child, url: `http://127.0.0.1:${found[1]}/` };
    await sleep(50);
  }
  child.kill();
  throw new Error(`kestrova-web of ${build} did not start`);
}

// Bytes received over the page's DevTools session: each response whole (headers and body as
// they came over the wire) and each WebSocket frame's payload.
function countBytes(session) {
  const counter = { bytes: 0 };
  session.on("Network.loadingFinished", (event) => { counter.bytes += event.encodedDataLength; });
  session.on("Network.webSocketFrameReceived", (event) => {
    counter.bytes += event.response.opcode === 2 ? Math.ceil(event.response.payloadData.length * 3 / 4)
      : Buffer.byteLength(event.response.payloadData);
  });
  session.on("Network.webSocketHandshakeResponseReceived", (event) => {
    const headers = Object.entries(event.response.headers).map(([k, v]) => `${k}: ${v}\r\n`).join("");
    counter.bytes += `HTTP/1.1 101 Switching Protocols\r\n${headers}\r\n`.length;
  });
  return counter;
}

// The colour question on the screen of a page loaded after `since` (a reload's old page
// showed it too).
const colourQuestionShown = (page, since) => page.waitForFunction((text, after) => {
  const terminal = window.kestrovaTerminal;
  if (!terminal || performance.timeOrigin < after) return false;
  const buffer = terminal.buffer.active;
  for (let row = 0; row < terminal.rows; row++) {
    if (buffer.getLine(row)?.translateToString(true).includes(text)) return true;
  }
  return false;
}, { polling: 20, timeout: LoadTimeout }, ColourQuestion, since);

// One first load and one reload of the page of `url` over `link` in a fresh browser profile.
async function measure(browser, url, link) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 1100, height: 760 });
  const session = await page.createCDPSession();
  await session.send("Network.enable");
  await session.send("Network.emulateNetworkConditions", {
    offline: false, latency: link.latency,
    downloadThroughput: link.bitsPerSecond / 8, uploadThroughput: link.bitsPerSecond / 8,
  });
  const counter = countBytes(session);
  let started = Date.now();
  await Promise.all([page.goto(url, { waitUntil: "domcontentloaded", timeout: LoadTimeout }),
    colourQuestionShown(page, started)]);
  const firstScreen = Date.now() - started;
  await sleep(1500);  // the rest of the load (a font after the screen) is counted too
  const firstBytes = counter.bytes;
  counter.bytes = 0;
  started = Date.now();
  await Promise.all([page.reload({ waitUntil: "domcontentloaded", timeout: LoadTimeout }),
    colourQuestionShown(page, started)]);
  const reloadScreen = Date.now() - started;
  await sleep(1500);
  const reloadBytes = counter.bytes;
  await context.close();
  return { firstBytes, reloadBytes, firstScreen, reloadScreen };
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const args = ["--disable-gpu", "--no-first-run", "--disable-extensions"];
if (process.getuid() === 0) args.push("--no-sandbox");
const browser = await puppeteer.launch({
  executablePath: process.env.KESTROVA_CHROMIUM || "/usr/bin/chromium", headless: true, args,
});
const servers = [];
const results = builds.map(() => Links.map(() => []));
try {
  for (const build of builds) {
    const work = fs.mkdtempSync(path.join(os.tmpdir(), "kestrova-page-bench-"));
    servers.push({ work, ...(await startServer(build, work)) });
  }
  for (let round = 0; round < rounds; round++) {
    for (let b = 0; b < builds.length; b++) {
      for (let l = 0; l < Links.length; l++) {
        results[b][l].push(await measure(browser, servers[b].url, Links[l]));
      }
    }
  }
} finally {
  await browser.close();
  for (const server of servers) {
    server.child.kill();
    fs.rmSync(server.work, { recursive: true, force: true });
  }
}

console.log(`load average ${os.loadavg().map((n) => n.toFixed(1)).join(" ")}, ${rounds} rounds, medians`);
for (let b = 0; b < builds.length; b++) {
  for (let l = 0; l < Links.length; l++) {
    const runs = results[b][l];
    const pick = (key) => median(runs.map((run) => run[key]));
    console.log(`${builds[b]} at ${Links[l].name}: first load ${pick("firstBytes")} B, ` +
      `colour question after ${(pick("firstScreen") / 1000).toFixed(2)} s; reload ` +
      `${pick("reloadBytes")} B, colour question after ${(pick("reloadScreen") / 1000).toFixed(2)} s`);
  }
}
