// A flood of refused calls on kestrova-web, loopback only and bounded in time: one address
// holds its --max-per-address calls (4) and sends RATE upgrade requests a second more (420
// unless told), valid Origin, never answering the close frame, for 20 s, with the server at
// the service's descriptor limit (4,096). 12 seconds in, a caller from 127.0.0.2 calls. Prints
// the time that caller took to reach the colour question, the server's CPU over the flood, its
// most descriptors open, the flood's connections and what became of them, and the log's lines.
//
//   node bench/flood_web.mjs [BUILD [RATE]]     (BUILD defaults to build/)
import { spawn, execFileSync } from "node:child_process";
import { createRequire } from "node:module";
import fs from "node:fs";
import net from "node:net";
import os from "node:os";
import path from "node:path";

const top = path.resolve(path.dirname(new URL(import.meta.url).pathname), "..");
const build = path.resolve(process.argv[2] || path.join(top, "build"));
const rate = Number(process.argv[3] || 420);
const FloodMs = 20000;
const OtherCallerAfterMs = 12000;
const OtherCallerWait = 30000;  // then it counts as never got in
const DescriptorLimit = 4096;
const HeldCalls = 4;
const WebSocket = createRequire(path.join(build, "tools/web/npm/node_modules/x.js"))("ws");

const work = fs.mkdtempSync(path.join(os.tmpdir(), "kestrova-web-flood-"));
execFileSync(path.join(build, "kestrova-mkdb"), ["sample", "--name", "METRO", "--homes", "2000",
  "--out", work]);
const logFile = path.join(work, "web.log");
const server = spawn(path.join(build, "tools/web/kestrova-web"), ["--listen", "127.0.0.1:0",
  "--kestrova", path.join(build, "kestrova"), "--dir", work, "--page-dir",
  path.join(build, "tools/web/page"), "--max-per-address", String(HeldCalls), "--log", logFile],
  { stdio: ["ignore", "ignore", "inherit"] });
execFileSync("prlimit", ["--pid", String(server.pid), `--nofile=${DescriptorLimit}:${DescriptorLimit}`]);

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const readLog = () => (fs.existsSync(logFile) ? fs.readFileSync(logFile, "utf8") : "");
async function serverPort() {
  const end = Date.now() + 10000;
  while (Date.now() < end) {
    const found = /listening on http:\/\/127\.0\.0\.1:(\d+)\//.exec(readLog());
    if (found) return Number(found[1]);
    await sleep(50);
  }
  throw new Error("kestrova-web did not start");
}
const cpuSeconds = () => {
  const fields = fs.readFileSync(`/proc/${server.pid}/stat`, "utf8").split(") ")[1].split(" ");
  return (Number(fields[11]) + Number(fields[12])) / 100;
};
const descriptors = () => fs.readdirSync(`/proc/${server.pid}/fd`).length;

// A call from `localAddress`; resolves with the ms it took to reach the colour question, or
// null when it did not within `ms`.
function timedCall(port, localAddress, ms, keep) {
  return new Promise((resolve) => {
    const started = performance.now();
    const socket = new WebSocket(`ws://127.0.0.1:${port}/call`,
      { headers: { Origin: `http://127.0.0.1:${port}` }, localAddress });
    let received = "";
    const timer = setTimeout(() => { socket.terminate(); resolve(null); }, ms);
    socket.on("message", (data) => {
      received += data.toString("utf8");
      if (!received.includes("Do you have a color monitor")) return;
      clearTimeout(timer);
      resolve(performance.now() - started);
      if (keep) keep.push(socket); else socket.close();
      received = "";
    });
    socket.on("error", () => undefined);
  });
}

const port = await serverPort();
const held = [];
for (let i = 0; i < HeldCalls; i++) await timedCall(port, "127.0.0.1", 10000, held);

const upgrade = `GET /call HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\nUpgrade: websocket\r\n` +
  "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n" +
  `Sec-WebSocket-Version: 13\r\nOrigin: http://127.0.0.1:${port}\r\n\r\n`;
const flood = { sent: 0, upgraded: 0, closedAtOnce: 0, open: new Set() };
const TickMs = 50;
const perTick = Math.max(1, Math.round((rate * TickMs) / 1000));
const cpuBefore = cpuSeconds();
let mostDescriptors = 0;
const flooding = setInterval(() => {
  mostDescriptors = Math.max(mostDescriptors, descriptors());
  for (let i = 0; i < perTick; i++) {
    const socket = net.connect({ port, host: "127.0.0.1" });
    flood.sent++;
    flood.open.add(socket);
    let upgraded = false;
    socket.on("connect", () => socket.write(upgrade));
    socket.on("data", () => { if (!upgraded) { upgraded = true; flood.upgraded++; } });
    socket.on("error", () => undefined);
    socket.on("close", () => { if (!upgraded) flood.closedAtOnce++; flood.open.delete(socket); });
  }
}, TickMs);
const floodStarted = performance.now();
await sleep(OtherCallerAfterMs);
const otherMs = await timedCall(port, "127.0.0.2", OtherCallerWait);
await sleep(Math.max(0, FloodMs - (performance.now() - floodStarted)));
clearInterval(flooding);
const floodSeconds = (performance.now() - floodStarted) / 1000;
const cpu = cpuSeconds() - cpuBefore;

for (const socket of flood.open) socket.destroy();
for (const socket of held) socket.close();
server.kill("SIGTERM");
await new Promise((resolve) => server.on("exit", resolve));
const logLines = readLog().split("\n").filter(Boolean).length;

console.log(`flood:                      ${flood.sent} upgrade requests in ${floodSeconds.toFixed(1)} s` +
  ` (${(flood.sent / floodSeconds).toFixed(0)} a second)`);
console.log(`  refused with a close frame: ${flood.upgraded}; closed unread: ${flood.closedAtOnce}`);
console.log(`other caller (127.0.0.2):   ${otherMs === null ? `not in after ${OtherCallerWait / 1000} s`
  : `colour question after ${otherMs.toFixed(0)} ms`}`);
console.log(`server CPU over the flood:  ${cpu.toFixed(2)} s in ${floodSeconds.toFixed(1)} s` +
  ` (${((100 * cpu) / floodSeconds).toFixed(0)} % of one core)`);
console.log(`server descriptors, most:   ${mostDescriptors} of ${DescriptorLimit}`);
console.log(`server log lines:           ${logLines}`);
fs.rmSync(work, { recursive: true, force: true });
process.exit(otherMs === null ? 1 : 0);
