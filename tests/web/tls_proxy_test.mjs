// The manual's nginx configuration as written, in front of kestrova-web: Debian's nginx as the
// test's own process (its prefix, configuration, pid and logs in the test's directory) with a
// certificate of the test's own CA, on a free loopback port. Headless chromium calls over
// https and wss, searches and hangs up; WebSocket callers from 127.0.0.2 and 127.0.0.3 show
// that the per-address limit counts each by the address nginx saw (--trust-proxy). A call
// whose line drops is called back through it; behind the manual's upstream of two servers, each
// call back reaches the server of its call.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import crypto from "node:crypto";
import fs from "node:fs";
import net from "node:net";
import path from "node:path";
import tls from "node:tls";
import {
  temporaryDirectory, makeDatabases, startServer, waitFor, until, processAlive, doorPids, openCall,
  hangUp, launchBrowser, waitForScreen,
} from "./web_lib.mjs";

const top = path.resolve(path.dirname(new URL(import.meta.url).pathname), "../..");
const Nginx = process.env.KESTROVA_NGINX || "/usr/sbin/nginx";

let work;
let nginxDir;
let server;
let nginx;
let browser;
const webSockets = new Set();

// A CA of the test's own, and a certificate it signs for 127.0.0.1.
function makeCertificates(dir) {
  const openssl = (...args) => execFileSync("openssl", args, { cwd: dir, stdio: "pipe" });
  openssl("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
    "-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj", "/CN=Kestrova web test CA",
    "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign");
  openssl("req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
    "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1");
  fs.writeFileSync(path.join(dir, "server.ext"),
    "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
  openssl("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
    "-set_serial", "1", "-days", "2", "-extfile", "server.ext", "-out", "server.pem");
  return {
    ca: fs.readFileSync(path.join(dir, "ca.pem"), "utf8"),
    certificate: path.join(dir, "server.pem"),
    key: path.join(dir, "server.key"),
  };
}

// The base64 SHA-256 of the certificate's public key: what chromium's
// --ignore-certificate-errors-spki-list takes.
function spkiHash(certificateFile) {
  const certificate = new crypto.X509Certificate(fs.readFileSync(certificateFile));
  const spki = certificate.publicKey.export({ type: "spki", format: "der" });
  return crypto.createHash("sha256").update(spki).digest("base64");
}

// The manual's nginx site, with the test's port, certificate and kestrova-web put in; every
// one of them must be there to be replaced, as written.
function manualSite({ port, certificate, key, webPort }) {
  const manual = fs.readFileSync(path.join(top, "docs/MANUAL.md"), "utf8");
  let site = /\*\*TLS and callers from elsewhere\.\*\*[\s\S]*?```nginx\n([\s\S]*?)```/.exec(manual)[1];
  for (const [written, put] of [
    ["listen 443 ssl;", `listen 127.0.0.1:${port} ssl;`],
    ["/etc/letsencrypt/live/bbs.example.org/fullchain.pem", certificate],
    ["/etc/letsencrypt/live/bbs.example.org/privkey.pem", key],
    ["http://127.0.0.1:8080", `http://127.0.0.1:${webPort}`],
  ]) {
    assert.ok(site.includes(written), `the manual's nginx site has no "${written}"`);
    site = site.replaceAll(written, put);
  }
  return site;
}

// What Debian's /etc/nginx/nginx.conf gives a site, with every file in the test's directory.
function nginxConfiguration(dir, site) {
  const temporary = ["client_body", "proxy", "fastcgi", "uwsgi", "scgi"]
    .map((kind) => `    ${kind}_temp_path ${dir}/${kind}_temp;`).join("\n");
  return `pid ${dir}/nginx.pid;
error_log ${dir}/error.log info;
worker_processes 1;
events { worker_connections 256; }
http {
    access_log ${dir}/access.log;
${temporary}
${site}
}
`;
}

async function freePort() {
  const probe = net.createServer();
  await new Promise((resolve) => probe.listen(0, "127.0.0.1", resolve));
  const { port } = probe.address();
  await new Promise((resolve) => probe.close(resolve));
  return port;
}

// The time nginx takes to answer a TLS handshake on its port.
function tlsAnswers(port, ca) {
  return new Promise((resolve) => {
    const socket = tls.connect({ port, host: "127.0.0.1", ca }, () => {
      socket.destroy();
      resolve(true);
    });
    socket.on("error", () => resolve(false));
  });
}

// The manual's site for several servers: its upstream, with the test's servers put in, and the
// site above sending both its locations there.
function severalServersSite({ port, webPorts }) {
  const manual = fs.readFileSync(path.join(top, "docs/MANUAL.md"), "utf8");
  let upstream = /\*\*Several servers behind one proxy\.\*\*[\s\S]*?```nginx\n([\s\S]*?)```/
    .exec(manual)[1];
  for (const [index, written] of ["server 127.0.0.1:8080;", "server 127.0.0.1:8081;"].entries()) {
    assert.ok(upstream.includes(written), `the manual's upstream has no "${written}"`);
    upstream = upstream.replace(written, `server 127.0.0.1:${webPorts[index]};`);
  }
  const site = manualSite({ port, ...certificates, webPort: "UPSTREAM" })
    .replaceAll("proxy_pass http://127.0.0.1:UPSTREAM;", "proxy_pass http://kestrova;");
  assert.ok(!site.includes("UPSTREAM"));
  return upstream + site;
}

// nginx in the foreground on `port` (its files in `dir`), with the manual's site for kestrova-web
// on `webPort` or the site given; null when another took that port in the meantime.
async function startNginx(port, webPort, { dir = nginxDir, site } = {}) {
  site ??= manualSite({ port, ...certificates, webPort });
  const configuration = path.join(dir, "nginx.conf");
  fs.writeFileSync(configuration, nginxConfiguration(dir, site));
  const child = spawn(Nginx, ["-p", dir, "-c", configuration, "-e",
    path.join(dir, "error.log"), "-g", "daemon off;"], { stdio: ["ignore", "ignore", "pipe"] });
  const started = { child, output: "", exited: null };
  child.stderr.setEncoding("utf8");
  child.stderr.on("data", (text) => { started.output += text; });
  child.on("exit", (code, signal) => { started.exited = { code, signal }; });
  const ready = await waitFor("nginx to answer", async () =>
    started.exited ? "ended" : (await tlsAnswers(port, certificates.ca)) && "ready");
  if (ready === "ready") return started;
  const errors = started.output + fs.readFileSync(path.join(dir, "error.log"), "utf8");
  if (/Address already in use/.test(errors)) return null;
  throw new Error(`nginx ended: ${errors}`);
}

let certificates;
let nginxPort;
const origin = () => `https://127.0.0.1:${nginxPort}`;

before(async () => {
  work = temporaryDirectory("kestrova-web-tls");
  makeDatabases(work);
  certificates = makeCertificates(work);
  // nginx's workers (nobody, when the test runs as root) make their temporary files here.
  nginxDir = temporaryDirectory("kestrova-web-nginx");
  fs.chmodSync(nginxDir, 0o755);
  // kestrova-web needs the proxy's origin, nginx kestrova-web's port: nginx's port is chosen
  // first, and taken by nginx once kestrova-web listens (both again when another took it).
  for (let attempt = 1; !nginx; attempt++) {
    if (server) await server.stop();
    assert.ok(attempt <= 3, "no free port for nginx");
    nginxPort = await freePort();
    server = await startServer(work, ["--trust-proxy", "127.0.0.1", "--allowed-origin", origin(),
      "--max-per-address", "1"]);
    nginx = await startNginx(nginxPort, server.port);
  }
  browser = await launchBrowser(
    [`--ignore-certificate-errors-spki-list=${spkiHash(certificates.certificate)}`]);
});

after(async () => {
  for (const socket of webSockets) socket.terminate();
  if (browser) await browser.close();
  if (nginx && !nginx.exited) {
    nginx.child.kill("SIGQUIT");
    await waitFor("nginx to stop", () => nginx.exited, 10000).catch(() => nginx.child.kill("SIGKILL"));
  }
  if (server) await server.stop();
  fs.rmSync(work, { recursive: true, force: true });
  if (nginxDir) fs.rmSync(nginxDir, { recursive: true, force: true });
});

// The log's lines after the "listening on" one, their times and door numbers taken off.
const logLines = () => server.log.split("\n").filter(Boolean).slice(1)
  .map((line) => line.replace(/^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d UTC /, "")
    .replace(/\(door \d+\)/, "(door N)"));

async function expectLogLine(pattern) {
  await waitFor(`the log line ${pattern}`, () => logLines().some((line) => pattern.test(line)))
    .catch((error) => { throw new Error(`${error.message}\n${server.log}`); });
}

test("chromium calls through nginx over TLS, searches and hangs up", async () => {
  const page = await browser.newPage();
  await page.setViewport({ width: 1100, height: 760 });
  const response = await page.goto(`${origin()}/`);
  assert.equal(response.status(), 200);
  assert.match(response.securityDetails().protocol(), /^TLS 1\.[23]$/);
  assert.equal(response.securityDetails().subjectName(), "127.0.0.1");
  await waitForScreen(page, "Do you have a color monitor");
  await page.keyboard.press("y");
  await waitForScreen(page, "Kestrova Version 2.11");
  await page.keyboard.press("x");
  await waitForScreen(page, "Security Level, Time Limits");
  await page.keyboard.press("x");
  await waitForScreen(page, "Description Of Database");
  await page.keyboard.press("ArrowDown");
  await waitForScreen(page, "requested by Web Operator");
  await page.keyboard.press("Enter");
  await waitForScreen(page, "Search Database For Matches");
  await page.keyboard.press("3");
  await waitForScreen(page, "Move Bedroom selector to Right");
  for (let i = 0; i < 4; i++) await page.keyboard.press("ArrowRight");
  await page.keyboard.press("Enter");
  await page.keyboard.press("Enter");
  const rows = await waitForScreen(page, "Search Complete");
  assert.equal(rows[15], "This must equal 1 or more to <V>iew homes --->    Homes Matching All   -  14");
  assert.equal(rows[17], "                Search Complete                   Total Homes On-line  -  21");

  // The call came over wss through nginx, and was counted for the browser's address.
  await expectLogLine(/^127\.0\.0\.1 call \d+ started \(door N\) via 127\.0\.0\.1$/);

  // Closing the tab hangs up: the door ends, and the log says so.
  const doors = doorPids(server.child.pid);
  assert.equal(doors.length, 1, "one door for the one call");
  await page.close();
  await until("the door to end", () => !processAlive(doors[0]));
  await expectLogLine(new RegExp("^127\\.0\\.0\\.1 call \\d+ ended: caller hung up( \\(line dropped\\))?, " +
    "door exit status 0, after \\d+ s$"));
  // nginx logs the WebSocket when it has ended.
  const accessLog = () => fs.readFileSync(path.join(nginxDir, "access.log"), "utf8");
  await waitFor("nginx's line for the call", () => / "GET \/call HTTP\/1\.1" 101 /.test(accessLog()))
    .catch((error) => { throw new Error(`${error.message}\n${accessLog()}`); });
  assert.match(accessLog(), /^127\.0\.0\.1 - - \[[^\]]+\] "GET \/ HTTP\/1\.1" 200 /m);
});

test("through nginx, a call whose line drops is called back and goes on", async () => {
  const page = await browser.newPage();
  await page.setViewport({ width: 1100, height: 760 });
  try {
    await page.goto(`${origin()}/`);
    await waitForScreen(page, "Do you have a color monitor");
    await page.keyboard.press("y");
    const before = await waitForScreen(page, "Press Any Key To Continue");  // its last row
    // nginx stops (every connection through it goes at once) and starts again on its port.
    nginx.child.kill("SIGTERM");
    await waitFor("nginx to stop", () => nginx.exited, 10000);
    await waitFor("the page to call back", async () =>
      (await page.$eval("#status", (element) => element.textContent)) ===
        "The line was lost. Calling back…");
    await page.evaluate(() => window.kestrovaTerminal.write("\x1b[2J\x1b[Hwiped"));
    nginx = await startNginx(nginxPort, server.port);
    assert.ok(nginx, "nginx's port was taken meanwhile");
    await waitFor("the call to be back", async () =>
      (await page.$eval("#status", (element) => element.textContent)).startsWith("Connected."), 30000);
    assert.deepEqual(await waitForScreen(page, "Press Any Key To Continue"), before);
    await expectLogLine(/^127\.0\.0\.1 call \d+ taken back after \d+ s down$/);
    await page.keyboard.press("x");
    await waitForScreen(page, "Security Level, Time Limits");
    const accessLog = fs.readFileSync(path.join(nginxDir, "access.log"), "utf8");
    assert.doesNotMatch(accessLog, /[0-9a-f]{64}/, "a call-back token in nginx's log");
  } finally {
    await page.close();
  }
  await expectLogLine(/^127\.0\.0\.1 call \d+ ended: caller hung up, door exit status 0, after \d+ s$/);
});

test("several kestrova-web behind nginx: each call back reaches the server of its call",
  async () => {
    const dir = temporaryDirectory("kestrova-web-nginx-several");
    fs.chmodSync(dir, 0o755);
    const port = await freePort();
    const siteOrigin = `https://127.0.0.1:${port}`;
    const servers = [];
    let proxy = null;
    const contexts = [];
    try {
      for (let i = 0; i < 2; i++) {
        // All six callers are 127.0.0.1, and any number of them may hash to one server.
        servers.push(await startServer(work, ["--trust-proxy", "127.0.0.1", "--allowed-origin",
          siteOrigin, "--max-per-address", "6"]));
      }
      const site = severalServersSite({ port, webPorts: servers.map((one) => one.port) });
      proxy = await startNginx(port, null, { dir, site });
      assert.ok(proxy, "nginx's port was taken");
      // Six browsers, each with a routing cookie of its own, call through the one nginx.
      const pages = [];
      for (let i = 0; i < 6; i++) {
        const context = await browser.createBrowserContext();
        contexts.push(context);
        const page = await context.newPage();
        await page.setViewport({ width: 1100, height: 760 });
        await page.goto(`${siteOrigin}/`);
        await waitForScreen(page, "Do you have a color monitor");
        pages.push(page);
      }
      proxy.child.kill("SIGTERM");
      await waitFor("nginx to stop", () => proxy.exited, 10000);
      proxy = await startNginx(port, null, { dir, site });
      assert.ok(proxy, "nginx's port was taken meanwhile");
      for (const page of pages) {
        await waitFor("the call to be back", async () =>
          (await page.$eval("#status", (element) => element.textContent)).startsWith("Connected."),
        30000);
      }
      // Every call was taken back by the server it started in.
      const count = (one, pattern) => one.log.split("\n").filter((line) => pattern.test(line)).length;
      assert.equal(servers.reduce((sum, one) => sum + count(one, / call \d+ started /), 0), 6);
      for (const one of servers) {
        assert.equal(count(one, / call \d+ taken back after /), count(one, / call \d+ started /));
        assert.doesNotMatch(one.log, /call back refused/);
      }
    } finally {
      for (const context of contexts) await context.close();
      if (proxy && !proxy.exited) {
        proxy.child.kill("SIGQUIT");
        await waitFor("nginx to stop", () => proxy.exited, 10000).catch(() => proxy.child.kill("SIGKILL"));
      }
      for (const one of servers) await one.stop();
      fs.rmSync(dir, { recursive: true, force: true });
    }
  });

// A WebSocket call over wss through nginx from `localAddress`, its page's origin `pageOrigin`,
// sending an X-Forwarded-For of its own; resolves at the colour question or when refused.
const callThroughProxy = (localAddress, pageOrigin = origin()) => openCall({
  url: `wss://127.0.0.1:${nginxPort}/call`, ca: certificates.ca, localAddress,
  headers: { Origin: pageOrigin, "X-Forwarded-For": "198.51.100.7" }, sockets: webSockets,
});

test("through nginx, each caller is counted by the address nginx saw, not the one it claims",
  async () => {
    const first = await callThroughProxy("127.0.0.2");
    assert.equal(first.failed, null);
    assert.equal(first.closed, null);
    await expectLogLine(/^127\.0\.0\.2 call \d+ started \(door N\) via 127\.0\.0\.1$/);

    // --max-per-address 1: the same caller again is refused, through the proxy...
    const again = await callThroughProxy("127.0.0.2");
    assert.deepEqual(again.closed, { code: 1013, reason: "Too many calls from your network at the moment; try again in a minute." });
    await expectLogLine(/^127\.0\.0\.2 call refused: Too many calls from your address\.$/);
    // ... and another caller through the same proxy gets in.
    const other = await callThroughProxy("127.0.0.3");
    assert.equal(other.closed, null);
    await expectLogLine(/^127\.0\.0\.3 call \d+ started \(door N\) via 127\.0\.0\.1$/);
    assert.ok(!server.log.includes("198.51.100.7"), "the address the callers claimed was taken");
    await hangUp(first);
    await hangUp(other);
  });

test("through nginx, only the origin with the proxy's port may call", async () => {
  for (const pageOrigin of ["https://127.0.0.1", `http://127.0.0.1:${nginxPort}`]) {
    const refused = await callThroughProxy("127.0.0.2", pageOrigin);
    assert.equal(refused.failed, "HTTP 403", pageOrigin);
  }
  await expectLogLine(/^127\.0\.0\.2 call refused: origin "https:\/\/127\.0\.0\.1" not allowed$/);
});
