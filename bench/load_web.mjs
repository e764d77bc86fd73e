// Load on kestrova-web, loopback only and bounded in time: CALLERS WebSocket callers at once
// (200 unless told), each answering the colour question, picking a database, setting bedrooms,
// searching and opening the long view. Prints the callers completed, the key-to-answer latency
// (median and 99th percentile over every key: from the key to the first bytes of the answer) and the server's own peak
// memory and CPU time. With --url it calls a server that runs already (such as kestrova-web under
// its unit in a container, bench/load_web_unit.sh) instead of starting one, and with
// --server-pid it reads that server's CPU and memory from /proc.
//
//   node bench/load_web.mjs [BUILD [CALLERS]]     (BUILD defaults to build/)
//   node bench/load_web.mjs [BUILD [CALLERS]] --url http://127.0.0.1:8080 [--server-pid PID]
import { spawn, execFileSync } from "node:child_process";
import { createRequire } from "node:module";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { parseArgs } from "node:util";

const top = path.resolve(path.dirname(new URL(import.meta.url).pathname), "..");
const { values: options, positionals } = parseArgs({
  allowPositionals: true,
  options: { url: { type: "string" }, "server-pid": { type: "string" } },
});
const build = path.resolve(positionals[0] || path.join(top, "build"));
const callers = Number(positionals[1] || 200);
const target = options.url ? new URL(options.url) : null;
const StepWait = 60000;   // one screen, at most
const WholeRun = 180000;  // the whole load, at most
const WebSocket = createRequire(path.join(build, "tools/web/npm/node_modules/x.js"))("ws");

// The server of this run with its sample database METRO in a directory of its own, unless
// --url names one that runs already.
const work = target ? null : fs.mkdtempSync(path.join(os.tmpdir(), "kestrova-web-load-"));
let server = null;
if (!target) {
  execFileSync(path.join(build, "kestrova-mkdb"), ["sample", "--name", "METRO", "--homes", "2000",
    "--out", work]);
  server = spawn(path.join(build, "tools/web/kestrova-web"), ["--listen", "127.0.0.1:0",
    "--kestrova", path.join(build, "kestrova"), "--dir", work, "--page-dir",
    path.join(build, "tools/web/page"), "--max-callers", String(callers + 50), "--max-per-address",
    String(callers + 50), "--log", path.join(work, "web.log")], { stdio: ["ignore", "ignore", "pipe"] });
}
const serverPid = target ? Number(options["server-pid"] || 0) : server.pid;
const host = target ? target.hostname : "127.0.0.1";

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
async function serverPort() {
  if (target) return Number(target.port || 80);
  const end = Date.now() + 10000;
  while (Date.now() < end) {
    const log = fs.existsSync(path.join(work, "web.log")) ? fs.readFileSync(path.join(work, "web.log"), "utf8") : "";
    const found = /listening on http:\/\/127\.0\.0\.1:(\d+)\//.exec(log);
    if (found) return Number(found[1]);
    await sleep(50);
  }
  throw new Error("kestrova-web did not start");
}

// CPU seconds (user + system) and peak resident memory (kB) of the server process (nothing
// known for a server of another run without --server-pid).
function serverUsage() {
  if (!serverPid) return null;
  const stat = fs.readFileSync(`/proc/${serverPid}/stat`, "utf8").split(") ")[1].split(" ");
  const ticks = Number(stat[11]) + Number(stat[12]);
  const status = fs.readFileSync(`/proc/${serverPid}/status`, "utf8");
  return { cpuSeconds: ticks / 100, peakKb: Number(/VmHWM:\s+(\d+)/.exec(status)[1]),
    rssKb: Number(/VmRSS:\s+(\d+)/.exec(status)[1]) };
}

// The keys of one caller, each with the text that shows it reached the screen it should (null:
// any answer will do, as where only a few cells change).
const Script = [
  ["y", "Kestrova Version 2.11"],
  ["x", "Security Level, Time Limits"],
  ["x", "Description Of Database"],
  ["\r", "Search Database For Matches"],
  ["3", "Move Bedroom selector"],
  ["\x1b[C", null], ["\x1b[C", null], ["\x1b[C", null],
  ["\r", null],
  ["\r", "Search Complete"],
  ["x", null],
  ["\x1b[B", null],
  ["\r", "View Menu"],
  ["l", "Page 1 of 2"],
];

// Key-to-answer: from sending a key to the first bytes of the door's answer; first screen: from
// opening the call to the colour question.
const latencies = [];
const firstScreens = [];
async function oneCaller(port, index) {
  const opened = performance.now();
  const socket = new WebSocket(`ws://${host}:${port}/call`,
    { headers: { Origin: `http://${host}:${port}` } });
  let received = "";
  let closed = false;
  let firstAnswer = null;
  socket.on("message", (data) => {
    if (firstAnswer === null) firstAnswer = performance.now();
    received += data.toString("utf8");
  });
  socket.on("close", () => { closed = true; });
  socket.on("error", () => { closed = true; });
  const waitFor = async (what, done) => {
    const end = Date.now() + StepWait;
    while (!done()) {
      if (closed || Date.now() > end) throw new Error(`caller ${index}: no ${what}`);
      await sleep(2);
    }
  };
  await waitFor("colour question", () => received.includes("Do you have a color monitor"));
  firstScreens.push(performance.now() - opened);
  for (const [key, text] of Script) {
    const from = received.length;
    firstAnswer = null;
    const sent = performance.now();
    socket.send(key);
    await waitFor(`answer to ${JSON.stringify(key)}`, () => firstAnswer !== null);
    latencies.push(firstAnswer - sent);
    if (text) await waitFor(`"${text}"`, () => received.slice(from).includes(text));
  }
  socket.close();
}

const port = await serverPort();
const before = serverUsage();
const started = performance.now();
const watchdog = setTimeout(() => { console.error("load run took too long"); process.exit(1); }, WholeRun);
const results = await Promise.allSettled(Array.from({ length: callers }, (_, i) => oneCaller(port, i)));
const seconds = (performance.now() - started) / 1000;
const after = serverUsage();
clearTimeout(watchdog);
const completed = results.filter((result) => result.status === "fulfilled").length;
for (const failure of results.filter((result) => result.status === "rejected").slice(0, 5))
  console.error(failure.reason.message);

latencies.sort((a, b) => a - b);
firstScreens.sort((a, b) => a - b);
const quantile = (list, q) => list[Math.min(list.length - 1, Math.floor(q * list.length))];
const at = (q) => quantile(latencies, q);
console.log(`callers at once:            ${callers}`);
console.log(`callers completed:          ${completed} of ${callers} in ${seconds.toFixed(1)} s`);
console.log(`key-to-answer latency:      median ${at(0.5).toFixed(1)} ms, p99 ${at(0.99).toFixed(1)} ms` +
  ` (${latencies.length} keys)`);
console.log(`call to colour question:    median ${quantile(firstScreens, 0.5).toFixed(1)} ms, p99 ` +
  `${quantile(firstScreens, 0.99).toFixed(1)} ms, worst ${firstScreens.at(-1).toFixed(1)} ms`);
if (before && after) {
  console.log(`server CPU time:            ${(after.cpuSeconds - before.cpuSeconds).toFixed(2)} s`);
  console.log(`server memory:              peak ${(after.peakKb / 1024).toFixed(1)} MB resident` +
    ` (${(before.rssKb / 1024).toFixed(1)} MB before the callers)`);
}

if (server) {
  server.kill("SIGTERM");
  await new Promise((resolve) => server.on("exit", resolve));
  const log = fs.readFileSync(path.join(work, "web.log"), "utf8");
  console.log(`calls logged as ended:      ${(log.match(/ ended: /g) || []).length}`);
  fs.rmSync(work, { recursive: true, force: true });
}
process.exit(completed === callers ? 0 : 1);
