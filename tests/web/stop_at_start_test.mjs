// A stop (SIGTERM) that comes while kestrova-web starts, at each system call it makes on the way
// from its first look at where it runs from to the first wait of its loop: held at that exact call by
// strace's signal injection, no timing involved. Each must end as a stop does: exit status 0,
// "stopping" logged, and no run directory left behind.
import { test, after } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { Programs, temporaryDirectory, makeDatabases } from "./web_lib.mjs";

const work = temporaryDirectory("kestrova-web-stop-at-start");
const databases = path.join(work, "db");
fs.mkdirSync(databases);
makeDatabases(databases);
after(() => fs.rmSync(work, { recursive: true, force: true }));

const serverArguments = ["--listen", "127.0.0.1:0", "--kestrova", Programs.kestrova, "--dir",
  databases, "--page-dir", Programs.pageDir];

// The system calls whose count in one start may differ from the next (random bytes asked for
// again when a name is taken): a stop at "the nth of them" would not be one moment.
const unsteadyCalls = new Set(["getrandom"]);

// kestrova-web under strace, with SIGTERM injected at the `occurrence`th call of `syscall`, and
// (for a call before it) SIGINT at the first wait of its loop in case the SIGTERM never came, so
// that nothing hangs: the trace tells which one it was. Resolves at its end with its status, standard error, trace and
// what its temporary directory holds then.
let runs = 0;
const asanOptions = [process.env.ASAN_OPTIONS, "detect_leaks=0"].filter(Boolean).join(":");
function startStopped(syscall, occurrence) {
  const run = path.join(work, `run-${++runs}`);
  const tmp = path.join(run, "tmp");
  fs.mkdirSync(tmp, { recursive: true });
  const trace = path.join(run, "trace");
  const child = spawn("strace", ["-qq", "-o", trace,
    "-e", `inject=${syscall}:signal=SIGTERM:when=${occurrence}`,
    ...(syscall === "epoll_wait" ? [] : ["-e", "inject=epoll_wait:signal=SIGINT:when=1"]),
    Programs.web, ...serverArguments], {
    // LeakSanitizer (in a sanitized build) cannot run under a tracer.
    env: { ...process.env, TMPDIR: tmp, ASAN_OPTIONS: asanOptions },
    stdio: ["ignore", "ignore", "pipe"],
  });
  let stderr = "";
  child.stderr.setEncoding("utf8");
  child.stderr.on("data", (text) => { stderr += text; });
  return new Promise((resolve) => child.on("close", (code, signal) => resolve({
    code, signal, stderr, trace: fs.readFileSync(trace, "utf8"), left: fs.readdirSync(tmp),
  })));
}

// "name(" of each system call line of a trace, with how many of that name came before it.
function callsOf(traceText) {
  const counts = new Map();
  const calls = [];
  for (const line of traceText.split("\n")) {
    const found = /^([a-z_0-9]+)\(/.exec(line);
    if (!found) continue;
    const occurrence = (counts.get(found[1]) ?? 0) + 1;
    counts.set(found[1], occurrence);
    calls.push({ syscall: found[1], occurrence, line });
  }
  return calls;
}

// The log lines of a stopped start, without their time stamps, the port written as PORT.
const logLinesOf = (stderr) => stderr.split("\n").filter((line) => line !== "")
  .map((line) => line.replace(/^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d UTC - /, "")
    .replace(/127\.0\.0\.1:\d+/, "127.0.0.1:PORT"));

// What is wrong with how a start stopped at `where` ended: nothing when it ended as a stop does.
function faultsOf(end, where) {
  const faults = [];
  if (!end.trace.includes("--- SIGTERM {")) faults.push("the SIGTERM was not injected");
  if (end.code !== 0) faults.push(`ended ${end.signal ? `by ${end.signal}` : `with ${end.code}`}`);
  const lines = logLinesOf(end.stderr);
  if (!lines.includes("listening on http://127.0.0.1:PORT/") ||
      lines.at(-1) !== "stopping: hanging up 0 calls") faults.push(`logged ${JSON.stringify(lines)}`);
  if (end.left.length > 0) faults.push(`left ${end.left.map((name) => name.replace(/\..*/, ".*"))}`);
  return faults.map((fault) => `${where}: ${fault}`);
}

test("a stop at the first wait of the loop ends the server as any stop does", async () => {
  assert.deepEqual(faultsOf(await startStopped("epoll_wait", 1), "epoll_wait #1"), []);
});

test("a stop at any system call of the start ends it cleanly, nothing left behind", async () => {
  const whole = await startStopped("epoll_wait", 1);
  const calls = callsOf(whole.trace);
  const firstWait = calls.findIndex(({ syscall }) => syscall === "epoll_wait");
  assert.ok(firstWait > 0, whole.trace);
  const runAt = calls.findIndex(({ line }) =>
    /^mkdir\(".*\/kestrova-web\.[^/"]+", 0700\)/.test(line));
  assert.ok(runAt > 0, `no run directory made: ${whole.trace}`);
  const run = calls[runAt];
  // From the program's own first look (where it runs from, "/proc/self/exe": the last look
  // before the run directory, a sanitizer's runtime looks too) on. The loader's, the libraries'
  // and the sanitizers' set-up before it make nothing.
  const looks = (i) => calls[i].line.includes('"/proc/self/exe"');
  let first = calls.slice(0, runAt).findLastIndex((_, i) => looks(i));
  assert.ok(first > 0, whole.trace);
  while (looks(first - 1)) first -= 1;
  const moments = calls.slice(first, firstWait)
    .filter(({ syscall }) => !unsteadyCalls.has(syscall));
  assert.ok(moments.includes(run), "the run directory's making is not among the moments");
  const faults = [];
  const atOnce = 4;
  for (let next = 0; next < moments.length; next += atOnce) {
    const group = moments.slice(next, next + atOnce);
    const ends = await Promise.all(group.map(({ syscall, occurrence }) =>
      startStopped(syscall, occurrence)));
    group.forEach(({ syscall, occurrence, line }, i) =>
      faults.push(...faultsOf(ends[i], `${syscall} #${occurrence} ${line.slice(0, 60)}`)));
  }
  assert.deepEqual(faults, []);
});
