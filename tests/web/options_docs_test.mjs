// Every option of kestrova-web appears in its --help, the README's options block, the manual's
// options table and the man page, and no other is named there.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { Programs } from "./web_lib.mjs";

const top = path.resolve(path.dirname(new URL(import.meta.url).pathname), "../..");
const Options = ["--listen", "--allowed-origin", "--kestrova", "--dir", "--page-dir", "--caller-name",
  "--web-level", "--minutes", "--idle-minutes", "--max-callers", "--max-per-address",
  "--resume-minutes", "--trust-proxy", "--log", "--door-log", "--help", "--version"];

// The options named at the start of the lines of a text block ("  --name ..." or "| `--name").
const namedOptions = (text) => [...new Set([...text.replace(/\\-/g, "-")
  .matchAll(/(?:^ {2}|^\| `|^\.B[IR]? )(--[a-z-]+)/gm)].map((match) => match[1]))].sort();

test("--help, the README, the manual and the man page name the same options", () => {
  const help = execFileSync(Programs.web, ["--help"], { encoding: "utf8" });
  const readme = fs.readFileSync(path.join(top, "README.md"), "utf8");
  const readmeBlock = /```\nkestrova-web \[options\]\n([\s\S]*?)```/.exec(readme)[1];
  const manual = fs.readFileSync(path.join(top, "docs/MANUAL.md"), "utf8");
  const manualChapter = manual.slice(manual.indexOf("## Callers from a web browser"));
  const manualTable = /\*\*Options\.\*\*\n\n([\s\S]*?)\n\n/.exec(manualChapter)[1];
  const manPage = fs.readFileSync(path.join(top, "docs/kestrova-web.1"), "utf8");
  const manOptions = manPage.slice(manPage.indexOf(".SH OPTIONS"), manPage.indexOf(".SH FILES"));
  const expected = [...Options].sort();
  for (const [where, text] of [["--help", help], ["README", readmeBlock], ["MANUAL", manualTable],
    ["man page", manOptions]]) {
    const named = namedOptions(text).concat(where === "README" || where === "--help" ?
      (text.includes("--help, -h, --version") ? ["--version"] : []) : []);
    assert.deepEqual([...new Set(named)].sort(), expected, where);
  }
});
