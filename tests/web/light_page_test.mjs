// kestrova-web's page on a slow link, in Debian's chromium: its files come compressed in the
// encoding the browser takes and are kept (a reload fetches only the page, answered 304), the
// font is a small WOFF2 with code page 437's characters, and the screen opens before the font
// has come, taking it when it does. Over raw sockets: the encodings a request may ask for, the
// validators and what may be kept for good.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import net from "node:net";
import path from "node:path";
import zlib from "node:zlib";
import {
  Programs, waitFor, waitForScreen, setUpBrowserTests, Desktop,
} from "./web_lib.mjs";

let work;
let server;
let browser;
setUpBrowserTests("kestrova-web-light", (made) => ({ work, server, browser } = made));

// A page in a browser context of its own (an empty cache), with its DevTools session recording
// each response that came over the network (not from the browser's cache): path, status as it
// came (a 304 stays a 304), headers, bytes on the wire.
async function recordedPage() {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(Desktop);
  const session = await page.createCDPSession();
  await session.send("Network.enable");
  const record = { requests: new Map() };
  const request = (id) => {
    if (!record.requests.has(id)) record.requests.set(id, {});
    return record.requests.get(id);
  };
  session.on("Network.requestWillBeSent", (event) => { request(event.requestId).url = new URL(event.request.url); });
  session.on("Network.responseReceivedExtraInfo", (event) => {
    const lower = Object.fromEntries(Object.entries(event.headers).map(([k, v]) => [k.toLowerCase(), v]));
    Object.assign(request(event.requestId), { status: event.statusCode, headers: lower });
  });
  session.on("Network.loadingFinished", (event) => {
    request(event.requestId).bytes = event.encodedDataLength;
  });
  return { context, page, session, record };
}

// The responses that came over the network and have been received whole; the record starts
// again after `forget`.
const finished = (record) => [...record.requests.values()].filter((r) => r.status && r.bytes !== undefined);
const forget = (record) => record.requests.clear();

// What came over the network: each response as "PATH STATUS ENCODING", sorted, and the bytes.
const summary = (record) => ({
  responses: finished(record).map((r) =>
    `${r.url.pathname} ${r.status} ${r.headers["content-encoding"] || "-"}`).sort(),
  bytes: finished(record).reduce((sum, r) => sum + r.bytes, 0),
});

// Until the page's font has come (document.fonts says so) and nothing is loading.
const fontCame = (page) => waitFor("the page's font", () => page.evaluate(() =>
  document.fonts.check('16px "Kestrova Mono"') && document.body.classList.contains("web-font")));

test("a first load comes compressed and small; a reload fetches only the page, unchanged",
  async () => {
    const { context, page, record } = await recordedPage();
    try {
      await page.goto(`${server.url}/`);
      await waitForScreen(page, "Do you have a color monitor");
      await fontCame(page);
      await waitFor("every response of the load", () => finished(record).length === 7);
      const first = summary(record);
      assert.deepEqual(first.responses, [
        "/ 200 br",
        "/DejaVuSansMono.woff2 200 -",
        "/favicon.svg 200 br",
        "/kestrova-web.css 200 br",
        "/kestrova-web.js 200 br",
        "/xterm.css 200 br",
        "/xterm.js 200 br",
      ]);
      assert.ok(first.bytes <= 150000, `first load: ${first.bytes} bytes`);
      for (const response of finished(record)) {
        assert.equal(response.headers.vary, "Accept-Encoding", response.url.pathname);
        assert.match(response.headers.etag, /^"[0-9a-f]{16}(\.br)?"$/, response.url.pathname);
        const kept = response.url.pathname === "/" ? "no-cache" : "public, max-age=31536000, immutable";
        assert.equal(response.headers["cache-control"], kept, response.url.pathname);
        if (response.url.pathname !== "/") assert.match(response.url.search, /^\?v=[0-9a-f]{16}$/);
      }

      forget(record);
      await page.reload();
      await waitForScreen(page, "Do you have a color monitor");
      await fontCame(page);
      const again = summary(record);
      assert.deepEqual(again.responses, ["/ 304 br"]);
      assert.ok(again.bytes <= 10000, `reload: ${again.bytes} bytes`);
    } finally {
      await context.close();
    }
  });

// A page whose font request is held back until `release` is called.
async function pageWithHeldFont() {
  const { context, page } = await recordedPage();
  await page.setRequestInterception(true);
  let release;
  const released = new Promise((resolve) => { release = resolve; });
  let fontAsked = false;
  page.on("request", (request) => {
    if (new URL(request.url()).pathname !== "/DejaVuSansMono.woff2") return request.continue();
    fontAsked = true;
    released.then(() => request.continue());
  });
  return { context, page, release, asked: () => fontAsked };
}

const terminalFont = (page) => page.evaluate(() => ({
  family: window.kestrovaTerminal.options.fontFamily,
  size: window.kestrovaTerminal.options.fontSize,
  cellWidth: document.querySelector(".xterm-screen").getBoundingClientRect().width / 80,
  screenFits: document.querySelector(".xterm-screen").getBoundingClientRect().right <= innerWidth,
}));

test("the screen opens before the font has come, and takes the font when it comes", async () => {
  const { context, page, release, asked } = await pageWithHeldFont();
  try {
    await page.goto(`${server.url}/`, { waitUntil: "domcontentloaded" });
    await waitForScreen(page, "Do you have a color monitor");
    await waitFor("the font to be asked for", asked);
    const before = await terminalFont(page);
    assert.equal(before.family, '"DejaVu Sans Mono", monospace');
    assert.equal(before.screenFits, true);
    release();
    await fontCame(page);
    await waitFor("the terminal to take the font", async () =>
      (await terminalFont(page)).family === '"Kestrova Mono", "DejaVu Sans Mono", monospace');
    const after = await terminalFont(page);
    assert.equal(after.screenFits, true);
    assert.equal(after.size, 22);
    // The page's keys still reach the door in the new font.
    await page.focus(".xterm-helper-textarea");
    await page.keyboard.press("y");
    await waitForScreen(page, "Kestrova Version 2.11");
  } finally {
    await context.close();
  }
});

// Which of these characters the served font has, read by Debian's fonttools from the WOFF2.
function fontHas(characters) {
  const script = [
    "import sys", "from fontTools.ttLib import TTFont",
    "cmap = TTFont(sys.argv[1]).getBestCmap()",
    "print(''.join(c for c in sys.argv[2] if ord(c) in cmap))",
  ].join("\n");
  return execFileSync("/usr/bin/python3", ["-c", script,
    path.join(Programs.pageDir, "DejaVuSansMono.woff2"), characters], { encoding: "utf8" }).trim();
}

test("the font holds code page 437's characters and the page's own, and little else", () => {
  const cp437 = "☺♥♠•◘○♂♀♪☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼⌂ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»" +
    "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■";
  assert.equal(fontHas(cp437), cp437);
  assert.equal(fontHas("Kestrova 0123 <U>p …"), "Kestrova 0123 <U>p …");
  // Beyond both: Greek and Cyrillic letters, other arrows and shapes, which a call never shows.
  assert.equal(fontHas("λψЖЯ⇒◆✓"), "");
  const size = fs.statSync(path.join(Programs.pageDir, "DejaVuSansMono.woff2")).size;
  assert.ok(size < 20000, `the font is ${size} bytes`);
});

// One raw request with these header lines; resolves with the status, headers and body bytes.
function rawGet(target, headerLines) {
  return new Promise((resolve, reject) => {
    const socket = net.connect({ port: server.port, host: "127.0.0.1" }, () => socket.write(
      [`GET ${target} HTTP/1.1`, `Host: 127.0.0.1:${server.port}`, "Connection: close",
        ...headerLines, "", ""].join("\r\n")));
    const chunks = [];
    socket.on("data", (chunk) => chunks.push(chunk));
    socket.on("error", reject);
    socket.on("close", () => {
      const answer = Buffer.concat(chunks);
      const end = answer.indexOf("\r\n\r\n");
      const [status, ...lines] = answer.subarray(0, end).toString("latin1").split("\r\n");
      const headers = Object.fromEntries(lines.map((line) => {
        const colon = line.indexOf(":");
        return [line.slice(0, colon).toLowerCase(), line.slice(colon + 1).trim()];
      }));
      resolve({ status, headers, body: answer.subarray(end + 4) });
    });
  });
}

const decoded = (answer) => ({
  br: () => zlib.brotliDecompressSync(answer.body),
  gzip: () => zlib.gunzipSync(answer.body),
  "": () => answer.body,
})[answer.headers["content-encoding"] || ""]();

const Encodings = [
  { accept: "gzip, deflate, br", encoding: "br" },
  { accept: "gzip, deflate", encoding: "gzip" },
  { accept: "br;q=0, gzip", encoding: "gzip" },
  { accept: "gzip;q=1, br;q=0.5", encoding: "gzip" },
  { accept: "*", encoding: "br" },
  { accept: "identity", encoding: "" },
  { accept: "deflate", encoding: "" },
  { accept: null, encoding: "" },
];

test("each file comes in the encoding asked for, the same bytes once decoded", async () => {
  const plain = fs.readFileSync(path.join(Programs.pageDir, "xterm.js"));
  for (const { accept, encoding } of Encodings) {
    const answer = await rawGet("/xterm.js", accept === null ? [] : [`Accept-Encoding: ${accept}`]);
    assert.equal(answer.status, "HTTP/1.1 200 OK", `${accept}`);
    assert.equal(answer.headers["content-encoding"] || "", encoding, `${accept}`);
    assert.equal(answer.headers.vary, "Accept-Encoding");
    assert.equal(Number(answer.headers["content-length"]), answer.body.length);
    assert.ok(decoded(answer).equals(plain), `${accept}: the body`);
  }
});

test("a file's validator answers 304 in its own encoding only; a version is kept for good",
  async () => {
    const page = await rawGet("/", ["Accept-Encoding: gzip"]);
    const tag = page.headers.etag;
    assert.match(tag, /^"[0-9a-f]{16}\.gz"$/);
    assert.equal(page.headers["cache-control"], "no-cache");
    const version = /\/xterm\.js\?v=([0-9a-f]{16})"/.exec(zlib.gunzipSync(page.body).toString())[1];

    const cases = [
      { target: "/", headers: ["Accept-Encoding: gzip", `If-None-Match: ${tag}`], status: "304 Not Modified" },
      { target: "/", headers: ["Accept-Encoding: gzip", `If-None-Match: "x", W/${tag}`], status: "304 Not Modified" },
      { target: "/", headers: ["Accept-Encoding: br", `If-None-Match: ${tag}`], status: "200 OK" },
      { target: "/", headers: ["Accept-Encoding: gzip", 'If-None-Match: "0000000000000000.gz"'], status: "200 OK" },
      { target: "/", headers: ["If-None-Match: *"], status: "304 Not Modified" },
    ];
    for (const { target, headers, status } of cases) {
      const answer = await rawGet(target, headers);
      assert.equal(answer.status, `HTTP/1.1 ${status}`, headers.join(" "));
      if (status.startsWith("304")) {
        assert.equal(answer.body.length, 0);
        assert.equal(answer.headers.vary, "Accept-Encoding");
        assert.equal(answer.headers["cache-control"], "no-cache");
      }
    }

    const keeping = [
      { target: `/xterm.js?v=${version}`, kept: "public, max-age=31536000, immutable" },
      { target: "/xterm.js?v=0123456789abcdef", kept: "no-cache" },
      { target: "/xterm.js", kept: "no-cache" },
      { target: `/kestrova-web.js?v=${version}`, kept: "no-cache" },
    ];
    for (const { target, kept } of keeping) {
      assert.equal((await rawGet(target, [])).headers["cache-control"], kept, target);
    }
  });
