// Callers who flood keys, loopback only and bounded in time, for each build given (the build
// before a change and the build after it, measured in turn in the same run on the same load):
//   1. one door on a telnet line (`kestrova --telnet`, the telnet service's door) whose caller
//      keeps 64 KiB of typos always in flight: the door's CPU over the window, and the KiB of
//      screens the caller got back meanwhile (the call goes on);
//   2. one kestrova-web call doing the same (messages of 1 KiB, the largest the server takes):
//      the server's CPU and the door's over the window, and the KiB the caller got back;
//   3. an honest caller on kestrova-web pressing Down and Up on the database menu, one key every
//      250 ms: the time from each key to the first byte of its answer, first alone, then beside
//      five flooding callers (and what the six doors and the server cost meanwhile).
// Prints one JSON line per build and measurement, and the machine's load average.
//
//   node bench/flood_keys.mjs BUILD [BUILD...]     (each BUILD a build tree: kestrova,
//                                                   kestrova-mkdb, tools/web/kestrova-web)
import { spawn, execFileSync } from "node:child_process";
import { createRequire } from "node:module";
import fs from "node:fs";
import net from "node:net";
import os from "node:os";
import path from "node:path";

const builds = process.argv.slice(2).map((dir) => path.resolve(dir));
if (builds.length === 0) {
  console.error("usage: node bench/flood_keys.mjs BUILD [BUILD...]");
  process.exit(2);
}
const WindowMs = Number(process.env.FLOOD_WINDOW_MS || 20000);
const WarmUpMs = 3000;
const InFlight = 64 * 1024;
const HonestKeys = 40;
const HonestGapMs = 250;
const Flooders = 5;
const WebSocket = createRequire(path.join(builds[0], "tools/web/npm/node_modules/x.js"))("ws");

const work = fs.mkdtempSync(path.join(os.tmpdir(), "kestrova-flood-keys-"));
// Two databases, so that Down and Up move the database menu's arrow.
for (const [name, homes] of [["METRO", 2000], ["PORTLAND", 200]])
  execFileSync(path.join(builds[0], "kestrova-mkdb"), ["sample", "--name", name, "--homes",
    String(homes), "--out", work]);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// CPU seconds (user and system) of a process, 0 once it has gone.
function cpuSeconds(pid) {
  try {
    const fields = fs.readFileSync(`/proc/${pid}/stat`, "utf8").split(") ")[1].split(" ");
    return (Number(fields[11]) + Number(fields[12])) / 100;
  } catch {
    return 0;
  }
}
const children = (pid) => {
  try {
    return fs.readFileSync(`/proc/${pid}/task/${pid}/children`, "utf8").trim().split(/\s+/)
      .filter(Boolean).map(Number);
  } catch {
    return [];
  }
};
// The share of a core each process took over `ms` from now.
async function coreShares(pids, ms) {
  const before = pids.map(cpuSeconds);
  await sleep(ms);
  return pids.map((pid, i) => Number(((cpuSeconds(pid) - before[i]) / (ms / 1000)).toFixed(4)));
}

// Keeps `InFlight` bytes of typos queued on a writable (a socket or a WebSocket).
function flood(send, buffered, chunk) {
  let on = true;
  const timer = setInterval(() => {
    while (on && buffered() < InFlight) send(chunk);
  }, 5);
  return () => { on = false; clearInterval(timer); };
}

// 1. One door on a telnet line, flooded.
async function telnetDoor(build) {
  let door;
  const listener = net.createServer({ pauseOnConnect: true }, (line) => {
    door = spawn(path.join(build, "kestrova"), ["--telnet", "--dir", work],
      { stdio: [line, line, "ignore"] });
    line.destroy();
  });
  await new Promise((resolve) => listener.listen(0, "127.0.0.1", resolve));
  const caller = net.connect(listener.address().port, "127.0.0.1");
  let received = "";
  let answered = 0;  // bytes of screens the caller got back
  caller.on("data", (data) => {
    answered += data.length;
    received = (received + data.toString("latin1")).slice(-4096);
  });
  caller.on("error", () => undefined);
  while (!received.includes("Do you have a color monitor")) await sleep(20);
  caller.write("y");
  const chunk = Buffer.alloc(4096, "x");
  const stop = flood((c) => caller.write(c), () => caller.writableLength, chunk);
  await sleep(WarmUpMs);
  const answeredBefore = answered;
  const [doorShare] = await coreShares([door.pid], WindowMs);
  const answeredKiB = Math.round((answered - answeredBefore) / 1024);
  stop();
  caller.destroy();
  door.kill("SIGHUP");
  listener.close();
  return { door: doorShare, answered_kib: answeredKiB };
}

// kestrova-web on a free port with the build's door and page.
async function startServer(build) {
  const logFile = path.join(work, `web-${process.hrtime.bigint()}.log`);
  const server = spawn(path.join(build, "tools/web/kestrova-web"), ["--listen", "127.0.0.1:0",
    "--kestrova", path.join(build, "kestrova"), "--dir", work, "--page-dir",
    path.join(build, "tools/web/page"), "--max-callers", "20", "--max-per-address", "20",
    "--log", logFile], { stdio: ["ignore", "ignore", "inherit"] });
  for (let tries = 0; tries < 200; tries++) {
    const log = fs.existsSync(logFile) ? fs.readFileSync(logFile, "utf8") : "";
    const found = /listening on http:\/\/127\.0\.0\.1:(\d+)\//.exec(log);
    if (found) return { server, port: Number(found[1]) };
    await sleep(50);
  }
  throw new Error("kestrova-web did not start");
}

// A web call that has answered the colour question and passed the opening and access screens.
function webCall(port) {
  return new Promise((resolve) => {
    const socket = new WebSocket(`ws://127.0.0.1:${port}/call`,
      { headers: { Origin: `http://127.0.0.1:${port}` } });
    const call = { socket, received: "", onData: null, answered: 0 };
    const steps = [["Do you have a color monitor", "y"], ["Press Any Key To Continue", "x"],
      ["Press Any Key To Continue", "x"], ["Description Of Database", null]];
    socket.on("message", (data) => {
      call.answered += data.length;
      call.received = (call.received + data.toString("utf8")).slice(-8192);
      if (call.onData) call.onData();
      while (steps.length > 0 && call.received.includes(steps[0][0])) {
        const [, key] = steps.shift();
        call.received = "";
        if (key) socket.send(key);
        else resolve(call);
      }
    });
    socket.on("error", () => undefined);
  });
}

function floodCall(call) {
  const chunk = "x".repeat(1024);
  return flood((c) => call.socket.send(c), () => call.socket.bufferedAmount, chunk);
}

// 2. One kestrova-web call, flooded.
async function webFlood(build) {
  const { server, port } = await startServer(build);
  const call = await webCall(port);
  const stop = floodCall(call);
  await sleep(WarmUpMs);
  const [door] = children(server.pid);
  const answeredBefore = call.answered;
  const [serverShare, doorShare] = await coreShares([server.pid, door], WindowMs);
  const answeredKiB = Math.round((call.answered - answeredBefore) / 1024);
  stop();
  call.socket.terminate();
  server.kill("SIGTERM");
  await sleep(500);
  return { server: serverShare, door: doorShare, answered_kib: answeredKiB };
}

// 3. An honest caller's answers: ms from each key to the first byte back.
async function honestAnswers(call) {
  const times = [];
  for (let i = 0; i < HonestKeys; i++) {
    const sent = performance.now();
    const answered = new Promise((resolve) => { call.onData = resolve; });
    call.socket.send(i % 2 === 0 ? "\x1b[B" : "\x1b[A");
    const timeout = sleep(10000).then(() => "none");
    if ((await Promise.race([answered, timeout])) === "none") times.push(10000);
    else times.push(performance.now() - sent);
    call.onData = null;
    await sleep(HonestGapMs);
  }
  times.sort((a, b) => a - b);
  const at = (q) => Number(times[Math.min(times.length - 1, Math.floor(q * times.length))].toFixed(1));
  return { median_ms: at(0.5), p90_ms: at(0.9), worst_ms: Number(times[times.length - 1].toFixed(1)) };
}

async function honestBesideFlooders(build) {
  const { server, port } = await startServer(build);
  const honest = await webCall(port);
  const alone = await honestAnswers(honest);
  const flooders = [];
  for (let i = 0; i < Flooders; i++) flooders.push(await webCall(port));
  const stops = flooders.map(floodCall);
  await sleep(WarmUpMs);
  const pids = [server.pid, ...children(server.pid)];
  const [shares, beside] = await Promise.all([coreShares(pids, HonestKeys * (HonestGapMs + 20)),
    honestAnswers(honest)]);
  stops.forEach((stop) => stop());
  for (const call of [honest, ...flooders]) call.socket.terminate();
  server.kill("SIGTERM");
  await sleep(500);
  return { alone, beside, server: shares[0],
    doors: Number(shares.slice(1).reduce((a, b) => a + b, 0).toFixed(4)) };
}

const measures = [["telnet door, one flooding caller (core share)", telnetDoor],
  ["web, one flooding call (core share)", webFlood],
  ["web, an honest caller alone and beside five flooding ones", honestBesideFlooders]];
try {
  for (const [what, measure] of measures) {
    for (const build of builds) {
      const result = await measure(build);
      console.log(JSON.stringify({ build, what, ...result, load: os.loadavg().map((l) => l.toFixed(1)).join(" ") }));
    }
  }
} finally {
  fs.rmSync(work, { recursive: true, force: true });
}
