// A web caller who sends keys faster than anyone types (three messages of the largest size and
// the quit key, all at once): kestrova-web hands them to the door no faster than a burst and then
// a steady rate, as the door's reads of its line recorded by strace show, and drops none (the
// quit key at the end ends the call).
import { test, after } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import {
  Programs, requireTool, temporaryDirectory, makeDatabases, waitFor, until, doorPids,
} from "./web_lib.mjs";

const WebSocket = requireTool("ws");
const Burst = 1024;         // bytes at once
const Rate = 256;           // bytes a second after that
const LargestMessage = 1024;  // a whole message is read once the pace allows a byte

const work = temporaryDirectory("kestrova-web-pace");
makeDatabases(work);
let server = null;
// strace waits out a SIGTERM of its own: the server under it (its child) is stopped.
after(async () => {
  if (server && server.exitCode === null) {
    for (const pid of doorPids(server.pid)) process.kill(pid, "SIGTERM");
    await until("the server to stop", () => server.exitCode !== null);
  }
  fs.rmSync(work, { recursive: true, force: true });
});

// Every read by the door (the process that ran kestrova) of its line, standard input: [seconds,
// bytes], in order.
function doorReads(trace) {
  const lines = fs.readFileSync(trace, "utf8").split("\n");
  const doors = new Set();
  for (const line of lines) {
    const found = /^(\d+) +\S+ execve\("([^"]*)"/.exec(line);
    if (found && path.basename(found[2]) === path.basename(Programs.kestrova)) doors.add(found[1]);
  }
  // A read another thread's call cut in two is taken from its two lines, at the time it began.
  const reads = [];
  const begun = new Map();
  for (const line of lines) {
    const whole = /^(\d+) +(\d+\.\d+) read\(0, .*\) = (\d+)$/.exec(line);
    const start = /^(\d+) +(\d+\.\d+) read\(0, .*<unfinished \.\.\.>$/.exec(line);
    const end = /^(\d+) +\d+\.\d+ <\.\.\. read resumed>.* = (\d+)$/.exec(line);
    if (whole && doors.has(whole[1])) reads.push([Number(whole[2]), Number(whole[3])]);
    else if (start && doors.has(start[1])) begun.set(start[1], Number(start[2]));
    else if (end && begun.has(end[1])) {
      reads.push([begun.get(end[1]), Number(end[2])]);
      begun.delete(end[1]);
    }
  }
  return reads.filter(([, count]) => count > 0);
}

test("a flooding web caller's keys reach the door at the pace, every one", async () => {
  const trace = path.join(work, "trace");
  const logFile = path.join(work, "web.log");
  const doorLog = path.join(work, "door.log");
  // LeakSanitizer (in a sanitized build) cannot run under a tracer.
  server = spawn("strace", ["-f", "-qq", "-ttt", "-E", "ASAN_OPTIONS=detect_leaks=0",
    "-e", "signal=none", "-e", "trace=read,execve",
    "-o", trace, Programs.web, "--listen", "127.0.0.1:0", "--kestrova", Programs.kestrova,
    "--dir", work, "--page-dir", Programs.pageDir, "--log", logFile, "--door-log", doorLog],
  { stdio: ["ignore", "ignore", "inherit"] });
  const port = await until("the server to listen", () => {
    if (server.exitCode !== null) throw new Error(`kestrova-web ended: ${server.exitCode}`);
    const found = fs.existsSync(logFile) &&
      /listening on http:\/\/127\.0\.0\.1:(\d+)\//.exec(fs.readFileSync(logFile, "utf8"));
    return found && Number(found[1]);
  });
  const socket = new WebSocket(`ws://127.0.0.1:${port}/call`,
    { headers: { Origin: `http://127.0.0.1:${port}` } });
  const call = { received: "", closed: null };
  socket.on("message", (data) => { call.received = (call.received + data.toString("utf8")).slice(-8192); });
  socket.on("close", (code, reason) => { call.closed = { code, reason: reason.toString() }; });
  await until("the colour question", () => call.received.includes("Do you have a color monitor"));
  // The colour question, the opening and access screens, typos in pairs (each dismissed by the
  // next), and "b", which leaves the database menu and ends the call.
  const messages = ["y", "x", "x", ...Array(3).fill("x".repeat(LargestMessage)), "b"];
  for (const message of messages) socket.send(message);
  const sent = messages.reduce((sum, message) => sum + message.length, 0);
  await waitFor("the call to end", () => call.closed, 120000);
  assert.deepEqual(call.closed, { code: 1000, reason: "The call has ended." });
  await waitFor("the door's end in its log", () => / end \(quit\) /.test(
    fs.existsSync(doorLog) ? fs.readFileSync(doorLog, "utf8") : ""));

  const reads = doorReads(trace);
  const taken = reads.reduce((sum, [, count]) => sum + count, 0);
  assert.equal(taken, sent, "the door read every key sent, and nothing else");
  const start = reads[0][0];
  let total = 0;
  for (const [at, count] of reads) {
    total += count;
    assert.ok(total <= Burst + LargestMessage + Rate * (at - start),
      `${total} bytes read ${(at - start).toFixed(3)} s after the first: past the pace`);
  }
});
