// How kestrova-web sets itself up, over real sockets: relative paths taken from where it was
// started, its call directories in one directory of its own (swept after a kill, removed at the
// end, the service manager's runtime directory when given), warnings of limits too small for
// --max-callers and the service unit's own limits, and the build tree's program finding the
// build's door and page by itself.
import { test, after } from "node:test";
import assert from "node:assert/strict";
import { spawn, execFileSync } from "node:child_process";
import fs from "node:fs";
import net from "node:net";
import path from "node:path";
import { fileURLToPath } from "node:url";
import {
  Programs, requireTool, temporaryDirectory, makeDatabases, waitFor, processAlive, doorPids,
} from "./web_lib.mjs";

const WebSocket = requireTool("ws");
const sourceRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");

const work = temporaryDirectory("kestrova-web-setup");
const databases = path.join(work, "db");
fs.mkdirSync(databases);
makeDatabases(databases);
const started = [];

// Every wait here is for the event it means, with no bound of its own: a child's exit event,
// its output or a call's messages as they come, and where nothing tells of a change (a file
// written, a process of another's gone), a look every 50 ms until it is there. On a loaded
// machine these take what they take; ctest's timeout is the one bound.
const until = (what, check) => waitFor(what, check, Infinity);

// A child's end as { code, signal }, whenever it comes.
const endOf = (child) => new Promise((resolve) => {
  child.once("exit", (code, signal) => resolve({ code, signal }));
});

// What a child writes on its standard output and error, as it comes: `text`, and `shows(pattern)`,
// the first match once the text has one (a failure once both have closed without it).
function outputOf(child) {
  const output = { text: "", closed: false };
  let waiting = [];
  const look = () => {
    waiting = waiting.filter(({ pattern, resolve, reject }) => {
      const found = pattern.exec(output.text);
      if (found) resolve(found);
      else if (output.closed) reject(new Error(`${pattern} never shown in: ${output.text}`));
      return !found && !output.closed;
    });
  };
  for (const stream of [child.stdout, child.stderr]) {
    stream.setEncoding("utf8");
    stream.on("data", (text) => { output.text += text; look(); });
  }
  child.on("close", () => { output.closed = true; look(); });
  output.shows = (pattern) => new Promise((resolve, reject) => {
    waiting.push({ pattern, resolve, reject });
    look();
  });
  return output;
}

after(async () => {
  for (const server of started) await server.stop();
  fs.rmSync(work, { recursive: true, force: true });
});

// A kestrova-web started as given (program, arguments, working directory, environment, a
// shell's limits); its standard error is kept, and its log file when it has one.
async function launch({ program = Programs.web, args, cwd = work, env = {}, limits = "",
  logFile = null }) {
  // Descriptors this test's own caller left open would count against the limits: close them.
  const closeInherited = 'for fd in /proc/$$/fd/*; do n=${fd##*/}; ((n > 2)) && eval "exec $n>&-"; done;';
  const child = spawn("/bin/bash", ["-c", `${closeInherited} ${limits} exec "$0" "$@"`, program,
    "--listen", "127.0.0.1:0", ...args], {
    cwd, env: { ...process.env, ...env }, stdio: ["ignore", "ignore", "pipe"],
  });
  const server = { child, stderr: "", exited: null, ended: endOf(child) };
  child.stderr.setEncoding("utf8");
  child.stderr.on("data", (text) => { server.stderr += text; });
  server.ended.then((end) => { server.exited = end; });
  server.log = () => (logFile ? (fs.existsSync(logFile) ? fs.readFileSync(logFile, "utf8") : "")
    : server.stderr);
  server.stop = async () => {
    if (server.exited) return;
    child.kill("SIGTERM");
    await server.ended;
  };
  started.push(server);
  server.port = await until("the server to listen", () => {
    if (server.exited) throw new Error(`kestrova-web ended: ${server.stderr}`);
    const found = /listening on http:\/\/127\.0\.0\.1:(\d+)\//.exec(server.log());
    return found && Number(found[1]);
  });
  return server;
}

const standardArguments = () => ["--kestrova", Programs.kestrova, "--page-dir", Programs.pageDir,
  "--dir", databases];

// A call; resolves once the door asks the colour question. Its `shows(text)` resolves once the
// door's screen has sent the text (a failure when the call closes first), `ended` at its close.
async function call(port) {
  const socket = new WebSocket(`ws://127.0.0.1:${port}/call`,
    { headers: { Origin: `http://127.0.0.1:${port}` } });
  const result = { socket, received: "", closed: null };
  let waiting = [];
  const look = () => {
    waiting = waiting.filter(({ text, resolve, reject }) => {
      const found = result.received.includes(text);
      if (found) resolve();
      else if (result.closed) reject(new Error(`"${text}" never came: ${result.received}`));
      return !found && !result.closed;
    });
  };
  socket.on("message", (data, isBinary) => {
    if (isBinary) result.received += data.toString("utf8");  // not the call-back token
    look();
  });
  result.ended = new Promise((resolve) => socket.on("close", () => {
    result.closed = true;
    look();
    resolve();
  }));
  result.shows = (text) => new Promise((resolve, reject) => {
    waiting.push({ text, resolve, reject });
    look();
  });
  await new Promise((resolve, reject) => { socket.on("open", resolve); socket.on("error", reject); });
  await result.shows("Do you have a color monitor");
  return result;
}

const hangUp = async (result) => {
  result.socket.close();
  await result.ended;
};

// The door file a door was given, from its command line.
function doorFileOf(pid) {
  const args = fs.readFileSync(`/proc/${pid}/cmdline`, "utf8").split("\0");
  return args[args.indexOf("--door-file") + 1];
}

test("relative paths are taken from the directory the server was started in", async () => {
  const place = path.join(work, "board");
  fs.mkdirSync(place);
  const server = await launch({
    cwd: place,
    args: ["--kestrova", path.relative(place, Programs.kestrova), "--page-dir",
      path.relative(place, Programs.pageDir), "--dir", "../db", "--log", "web.log",
      "--door-log", "calls.log"],
    logFile: path.join(place, "web.log"),
  });
  const result = await call(server.port);
  result.socket.send("y");
  await result.shows("Kestrova Version");
  await hangUp(result);
  await until("the call's end in the server's log", () => / call 1 ended: /.test(server.log()));
  await until("the door's call log", () => fs.existsSync(path.join(place, "calls.log")) &&
    fs.readFileSync(path.join(place, "calls.log"), "utf8").includes("end (hang-up)"));
  const doorLog = fs.readFileSync(path.join(place, "calls.log"), "utf8").split("\n");
  assert.match(doorLog[0], /^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d node 1: start, caller "Web Caller", level 0, minutes left 60$/);
  assert.match(server.log(), / 127\.0\.0\.1 call 1 started \(door \d+\)\n/);
  assert.equal(server.stderr, "");
});

test("call directories live in one of the server's own, swept after a kill", async () => {
  const temporary = path.join(work, "tmp");
  fs.mkdirSync(temporary, { mode: 0o700 });
  const env = { TMPDIR: temporary };
  const runDirectories = () => fs.readdirSync(temporary, { withFileTypes: true })
    .filter((entry) => entry.isDirectory() && /^kestrova-web\.\w{6}$/.test(entry.name))
    .map((entry) => entry.name).sort();

  const killed = await launch({ args: standardArguments(), env });
  const result = await call(killed.port);
  const [door] = doorPids(killed.child.pid);
  const doorFile = doorFileOf(door);
  const [ownDirectory] = runDirectories();
  assert.match(doorFile, new RegExp(`^${temporary}/${ownDirectory}/call\\.\\w{6}/DOOR32\\.SYS$`));
  killed.child.kill("SIGKILL");
  await killed.ended;
  await until("the killed server's door to end", () => !processAlive(door));
  await result.ended;
  assert.ok(fs.existsSync(doorFile), "the killed server left its call directory");

  // Beside it: a live server's directory, a call directory of an older server, and a link
  // planted where a directory might be. Only what nothing holds, unchanged for a minute, goes.
  const live = await launch({ args: standardArguments(), env });
  const liveDirectory = runDirectories().find((name) => name !== ownDirectory);
  const older = path.join(temporary, "kestrova-web.Old123");
  fs.mkdirSync(older, { mode: 0o700 });
  fs.writeFileSync(path.join(older, "DOOR32.SYS"), "0\r\n");
  const target = path.join(work, "not-to-be-removed");
  fs.mkdirSync(target);
  fs.writeFileSync(path.join(target, "keep"), "kept\n");
  fs.symlinkSync(target, path.join(temporary, "kestrova-web.Link12"));
  const minuteAgo = new Date(Date.now() - 60000);
  for (const name of [ownDirectory, liveDirectory, "kestrova-web.Old123"])
    fs.utimesSync(path.join(temporary, name), minuteAgo, minuteAgo);

  const next = await launch({ args: standardArguments(), env });
  const nextDirectory = runDirectories().find((name) => ![ownDirectory, liveDirectory].includes(name));
  assert.deepEqual(fs.readdirSync(temporary).sort(),
    ["kestrova-web.Link12", liveDirectory, nextDirectory].sort());
  assert.deepEqual(fs.readdirSync(target), ["keep"]);
  const again = await call(next.port);
  await hangUp(again);
  await next.stop();
  await live.stop();
  assert.deepEqual(fs.readdirSync(temporary), ["kestrova-web.Link12"]);
});

test("under a service manager the calls' directories are in its runtime directory", async () => {
  const runtime = path.join(work, "run", "kestrova-web");
  fs.mkdirSync(runtime, { recursive: true, mode: 0o700 });
  fs.mkdirSync(path.join(runtime, "call.Left12"));
  fs.writeFileSync(path.join(runtime, "call.Left12", "DOOR32.SYS"), "0\r\n");
  const server = await launch({ args: standardArguments(), env: { RUNTIME_DIRECTORY: runtime } });
  assert.deepEqual(fs.readdirSync(runtime), []);
  const result = await call(server.port);
  const [door] = doorPids(server.child.pid);
  assert.match(doorFileOf(door), new RegExp(`^${runtime}/call\\.\\w{6}/DOOR32\\.SYS$`));
  await hangUp(result);
  await server.stop();
  assert.deepEqual(fs.readdirSync(runtime), []);
});

test("the server warns when its limits cannot hold --max-callers calls", async () => {
  const cases = [
    {
      limits: "ulimit -n 64;", maxCallers: "100",
      warnings: ["warning: the descriptor limit of 64 holds at most 27 calls, fewer than --max-callers 100; " +
        "raise LimitNOFILE= (or ulimit -n) with it"],
    },
    {
      limits: "ulimit -n 1000; ulimit -u 101;", maxCallers: "1000",
      warnings: [
        "warning: the task limit of 101 holds 50 calls, fewer than --max-callers 1000; " +
          "raise TasksMax= (or ulimit -u) with it",
        "warning: the descriptor limit of 1000 holds at most 495 calls, fewer than --max-callers 1000; " +
          "raise LimitNOFILE= (or ulimit -n) with it",
      ],
    },
    { limits: "ulimit -n 1024;", maxCallers: "10", warnings: [] },
  ];
  for (const { limits, maxCallers, warnings } of cases) {
    const server = await launch({ args: [...standardArguments(), "--max-callers", maxCallers], limits });
    const shown = server.log().split("\n").filter((line) => line.includes(" - warning: "))
      .map((line) => line.replace(/^.* UTC - /, ""));
    assert.deepEqual(shown, warnings, limits);
    await server.stop();
  }
});

test("the service unit's task and descriptor limits hold its --max-callers with room", async () => {
  const unit = fs.readFileSync(path.join(sourceRoot, "systemd/kestrova-web.service"), "utf8");
  const setting = (name) => Number(new RegExp(`^${name}=(\\d+)$`, "m").exec(unit)[1]);
  const maxCallers = Number(/^ExecStart=.* --max-callers (\d+) /m.exec(unit)[1]);
  const tasks = setting("TasksMax");
  const descriptors = setting("LimitNOFILE");
  // Two tasks a call (the door and its thread) and the server's own; twice that at least.
  assert.ok(tasks >= 2 * (2 * maxCallers + 1), `TasksMax=${tasks} for ${maxCallers} callers`);
  assert.match(unit, /^RuntimeDirectory=kestrova-web$/m);
  assert.match(unit, /^RuntimeDirectoryMode=0700$/m);
  // The server itself finds the unit's limits enough (the task limit as the unit's, at most).
  const server = await launch({
    args: [...standardArguments(), "--max-callers", String(maxCallers)],
    limits: `ulimit -n ${descriptors};`,
  });
  assert.doesNotMatch(server.log(), /warning/);
  await server.stop();
});

test("the build tree's program finds the build's door and page; a copy, the installed ones", async () => {
  const server = await launch({ args: ["--dir", databases] });
  const page = await fetch(`http://127.0.0.1:${server.port}/`);
  assert.equal(page.status, 200);
  const result = await call(server.port);
  const [door] = doorPids(server.child.pid);
  assert.equal(fs.readlinkSync(`/proc/${door}/exe`), fs.realpathSync(Programs.kestrova));
  await hangUp(result);
  await server.stop();

  const help = execFileSync(Programs.web, ["--help"], { encoding: "utf8" });
  const installedDoor = /the installed kestrova,\n\s+(\/\S+);/.exec(help)[1];
  const copy = path.join(work, "kestrova-web");
  fs.copyFileSync(Programs.web, copy);
  fs.chmodSync(copy, 0o755);
  if (fs.existsSync(installedDoor)) return;  // installed here: the copy would simply start
  const answer = await new Promise((resolve) => {
    const child = spawn(copy, ["--listen", "127.0.0.1:0", "--dir", databases],
      { stdio: ["ignore", "ignore", "pipe"] });
    let text = "";
    child.stderr.on("data", (chunk) => { text += chunk; });
    // At "close", not "exit": the last of the output may come after the exit.
    child.on("close", (code) => resolve({ code, text }));
  });
  assert.deepEqual(answer, { code: 1, text: `kestrova-web: the door program ${installedDoor} is not there\n` });
});

test("make web's server shows its address and stops at ENTER or Ctrl-C", async () => {
  const script = path.join(sourceRoot, "tools/serve_web.sh");
  const stops = [
    { how: "ENTER", stop: (child) => child.stdin.write("\n") },
    { how: "Ctrl-C", stop: (child) => process.kill(-child.pid, "SIGINT") },
  ];
  for (const { how, stop } of stops) {
    const temporary = fs.mkdtempSync(path.join(work, "serve-"));
    const child = spawn("bash", [script, Programs.web, databases, "127.0.0.1:0"],
      { stdio: ["pipe", "pipe", "pipe"], detached: true, env: { ...process.env, TMPDIR: temporary } });
    const output = outputOf(child);
    const ended = endOf(child);
    let exited = null;
    ended.then((end) => { exited = end; });
    try {
      const [, port] = await output.shows(
        /^The databases of .* are served at http:\/\/127\.0\.0\.1:(\d+)\/\nOpen it in a browser; press ENTER or Ctrl-C to stop\.\n/m);
      assert.ok(output.text.includes(`The databases of ${databases} are served at http://127.0.0.1:${port}/\n` +
        "Open it in a browser; press ENTER or Ctrl-C to stop.\n"), output.text);
      assert.equal((await fetch(`http://127.0.0.1:${port}/`)).status, 200);
      const result = await call(port);
      await hangUp(result);
      await output.shows(/ call 1 ended: /);
      stop(child);
      assert.deepEqual(await ended, { code: 0, signal: null }, how);
      // The server's directory and make web's own are gone before make web ends.
      assert.deepEqual(fs.readdirSync(temporary, { recursive: true }), [], `${how}: ${output.text}`);
      await assert.rejects(fetch(`http://127.0.0.1:${port}/`), how);
    } finally {
      if (!exited) process.kill(-child.pid, "SIGKILL");
    }
  }
});

test("make web on an address that is taken names WEB_LISTEN=", async () => {
  const taken = net.createServer();
  await new Promise((resolve) => taken.listen(0, "127.0.0.1", resolve));
  const port = taken.address().port;
  try {
    const temporary = fs.mkdtempSync(path.join(work, "serve-taken-"));
    const child = spawn("bash", [path.join(sourceRoot, "tools/serve_web.sh"), Programs.web, databases,
      `127.0.0.1:${port}`], { stdio: ["ignore", "pipe", "pipe"], env: { ...process.env, TMPDIR: temporary } });
    const output = outputOf(child);
    const code = await new Promise((resolve) => child.on("close", resolve));
    assert.deepEqual({ code, shown: output.text }, {
      code: 1,
      shown: `kestrova-web: cannot listen on 127.0.0.1:${port}: Address already in use\n` +
        "make web: another address or port: make web WEB_LISTEN=ADDR:PORT (such as " +
        "WEB_LISTEN=127.0.0.1:8081; port 0: any free port)\n",
    });
    assert.deepEqual(fs.readdirSync(temporary), []);
  } finally {
    taken.close();
  }
});
