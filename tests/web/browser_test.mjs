// kestrova-web in a real browser: Debian's chromium, headless, driven over the DevTools protocol
// by puppeteer-core. A whole call (the colour question, the opening and access screens, a
// database, a bedroom search, the short list and the long view) is read back row by row from the
// page's terminal; closing the tab hangs up the door; a door that ends closes the call, and the
// page says how to call again. Leaves a screenshot of the long view (KESTROVA_WEB_SCREENSHOT).
import { test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import {
  startServer, waitFor, until, processAlive, doorPids, screenRows, waitForScreen, keyShowingDoor,
  bytesUntilQ, setUpBrowserTests,
} from "./web_lib.mjs";

let work;
let server;
let browser;
setUpBrowserTests("kestrova-web-browser", (made) => ({ work, server, browser } = made),
  { serverArguments: (dir) => ["--door-log", path.join(dir, "calls.log")] });

// The first row from FIRST that is not the line given ("##:##:##xm" stands for the clock's
// time), as a message; null when every row is.
function rowDifference(rows, first, lines) {
  for (const [index, wanted] of lines.entries()) {
    let got = rows[first - 1 + index];
    const clock = wanted.indexOf("##:##:##xm");
    if (clock >= 0 && /^(0[1-9]|1[0-2]):[0-5]\d:[0-5]\d[ap]m$/.test(got.slice(clock, clock + 10)))
      got = got.slice(0, clock) + "##:##:##xm" + got.slice(clock + 10);
    if (got !== wanted) return `row ${first + index}:\n  wanted [${wanted}]\n  got    [${got}]`;
  }
  return null;
}

// Rows FIRST.. of the page's terminal become exactly the lines given (the screen may still be
// drawing when its first text shows); fails with the first row that never did.
async function expectRows(page, first, lines) {
  let difference = null;
  try {
    await waitFor("the rows", async () => {
      difference = rowDifference(await screenRows(page), first, lines);
      return difference === null;
    }, 10000);
  } catch {
    assert.fail(difference);
  }
}

// The database menu's date of a file: month/day/two-digit year of its modification time.
function fileDate(file) {
  const time = fs.statSync(file).mtime;
  const two = (n) => String(n).padStart(2, "0");
  return `${two(time.getMonth() + 1)}/${two(time.getDate())}/${two(time.getFullYear() % 100)}`;
}

// A new page of the server, its call at the colour question.
async function openCallPage() {
  const page = await browser.newPage();
  await page.setViewport({ width: 1100, height: 760 });
  const response = await page.goto(`${server.url}/`);
  // The page itself: whole the first time, then a 304 for the copy the browser kept.
  assert.ok([200, 304].includes(response.status()), `status ${response.status()}`);
  await waitForScreen(page, "Do you have a color monitor");
  return page;
}

// From the colour question to the database menu.
async function answerToDatabaseMenu(page) {
  await page.keyboard.press("y");
  await waitForScreen(page, "Kestrova Version 2.11");
  await page.keyboard.press("x");
  await waitForScreen(page, "Security Level, Time Limits");
  await page.keyboard.press("x");
  return waitForScreen(page, "Description Of Database");
}

const doorLog = () => {
  try {
    return fs.readFileSync(path.join(work, "calls.log"), "utf8");
  } catch {
    return "";
  }
};

const statusText = (page) => page.$eval("#status", (element) => element.textContent);

test("the page has its icon, and nothing it asks for is missing", async () => {
  const page = await browser.newPage();
  const answers = [];
  page.on("response", (answer) => answers.push(`${answer.status()} ${new URL(answer.url()).pathname}`));
  try {
    await page.goto(`${server.url}/`);
    await waitForScreen(page, "Do you have a color monitor");
    const icon = await page.$eval('link[rel="icon"]', (link) => link.getAttribute("href"));
    assert.match(icon, /^\/favicon\.svg\?v=[0-9a-f]{16}$/);
    const answer = await fetch(`${server.url}${icon}`);
    assert.equal(answer.status, 200);
    assert.equal(answer.headers.get("content-type"), "image/svg+xml");
    assert.ok((await answer.text()).startsWith('<svg xmlns="http://www.w3.org/2000/svg"'));
    assert.deepEqual(answers.filter((line) => !line.startsWith("200 ") && !line.startsWith("101 ")), []);
  } finally {
    await page.close();
  }
});

test("a whole call in the browser: the screens, a search, the short list and the long view",
  async () => {
    const page = await openCallPage();
    await expectRows(page, 12, ["                   Do you have a color monitor Y or N"]);

    await page.keyboard.press("y");
    await waitForScreen(page, "Kestrova Version 2.11");
    await expectRows(page, 1, ["                             Kestrova Version 2.11"]);
    await expectRows(page, 23, ["                            Press Any Key To Continue"]);

    // The web caller of the door file: the name, the minutes and level 0 set by kestrova-web.
    await page.keyboard.press("x");
    await waitForScreen(page, "Security Level, Time Limits");
    await expectRows(page, 3, [
      " User Name      - Web Caller",
      " Minutes Left   -  60",
      " Security Level -  0",
    ]);
    await expectRows(page, 8, [" The address of homes are NOT available to users under security level 30."]);

    await page.keyboard.press("x");
    await waitForScreen(page, "Description Of Database");
    await expectRows(page, 1, [
      "┌─────────────────────────────────────────────────────────────────────────────┐",
      "│Database     Homes  Date      Description Of Database              ##:##:##xm│",
      "│------------ -----  --------  -----------------------------------------------│",
      `│ONE.HMS          1  ${fileDate(path.join(work, "ONE.HMS"))}->One home                                       │`,
      `│WEB.HMS         21  ${fileDate(path.join(work, "WEB.HMS"))}  Homes of the web test                          │`,
    ]);
    await expectRows(page, 19, [
      "└─────────────────────────────────────────────────────────────────────────────┘",
      "  Press <U>p <D>own to select database, ENTER to use, or Go <B>ack to the BBS",
    ]);

    // The second database, by the arrow key.
    await page.keyboard.press("ArrowDown");
    await waitForScreen(page, "requested by Web Operator");
    await expectRows(page, 23, ["                This database requested by Web Operator"]);
    await page.keyboard.press("Enter");
    await waitForScreen(page, "Search Database For Matches");

    // Bedrooms: four or more, by the item's number and four right arrows.
    await page.keyboard.press("3");
    await waitForScreen(page, "Move Bedroom selector to Right");
    for (let i = 0; i < 4; i++) await page.keyboard.press("ArrowRight");
    await page.keyboard.press("Enter");
    await waitForScreen(page, "*(3) # Of Bedrooms  - 4 or more.");
    await expectRows(page, 6, [
      "│*(3) # Of Bedrooms  - 4 or more.             │  │Helpful Hints                │",
    ]);

    await page.keyboard.press("Enter");
    await waitForScreen(page, "Search Complete");
    await expectRows(page, 6, [
      "│*(3) # Of Bedrooms  - 4 or more.             │  │# Of Bedroom Matches -  14   │",
    ]);
    await expectRows(page, 16, ["This must equal 1 or more to <V>iew homes --->    Homes Matching All   -  14"]);
    await expectRows(page, 18, ["                Search Complete                   Total Homes On-line  -  21"]);

    await page.keyboard.press("x");
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("Enter");
    await waitForScreen(page, "View Menu");

    // The short list: street names hidden at level 0.
    await page.keyboard.press("s");
    await waitForScreen(page, "Total Homes =");
    await expectRows(page, 1, [
      "   #   Price Street Street Name          City                 Style   Bed SQFT",
      "",
      "   1  105000    101 ASK SYSOP FOR ACCESS Portland             Ranch    4  1510",
      "   2  110000    102 ASK SYSOP FOR ACCESS Portland             Ranch    5  1520",
      "   3  120000    104 ASK SYSOP FOR ACCESS Portland             Ranch    4  1540",
      "   4  125000    105 ASK SYSOP FOR ACCESS Portland             Ranch    5  1550",
      "   5  135000    107 ASK SYSOP FOR ACCESS Portland             Ranch    4  1570",
      "   6  140000    108 ASK SYSOP FOR ACCESS Portland             Ranch    5  1580",
      "   7  150000    110 ASK SYSOP FOR ACCESS Portland             Ranch    4  1600",
      "   8  155000    111 ASK SYSOP FOR ACCESS Portland             Ranch    5  1610",
      "   9  165000    113 ASK SYSOP FOR ACCESS Portland             Ranch    4  1630",
      "  10  170000    114 ASK SYSOP FOR ACCESS Portland             Ranch    5  1640",
      "  11  180000    116 ASK SYSOP FOR ACCESS Portland             Ranch    4  1660",
      "  12  185000    117 ASK SYSOP FOR ACCESS Portland             Ranch    5  1670",
      "  13  195000    119 ASK SYSOP FOR ACCESS Portland             Ranch    4  1690",
      "  14  200000    120 ASK SYSOP FOR ACCESS Portland             Ranch    5  1700",
    ]);
    await expectRows(page, 23, ["Total Homes =  14            <N>ext Screen, <R>elist From #1 <Q>uit"]);

    // The long view of the first home found, page 1.
    await page.keyboard.press("q");
    await waitForScreen(page, "View Menu");
    await page.keyboard.press("l");
    await waitForScreen(page, "Page 1 of 2");
    await expectRows(page, 1, [
      "Page 1 of 2                                                         ##:##:##xm",
      "",
      "NOTICE: This information NOT guaranteed accurate. Amounts,Numbers, & Sizes",
      "are APROXIMATE. Please check with an agent to verify.",
      "                                                               Thomas Bros Map",
      "Price      Address                       City                  Page Column Row",
      "$ 105000    101 NE ASK SYSOP FOR ACCESS  Portland              612  C      2",
      "",
      "Square Feet        -  1510          Lot Size            - 50 x 120",
      "Style Of Home      - Ranch          # Of Acres          -    0.14",
      "# Of Bedrooms      -  4             Lot Description (A) - Corner",
      "# Of Baths         -   2            Lot Description (B) - View",
      "Garage Size        - 2              Property Zoning     - R5",
      "Garage Description - Attach         Heating System      - Forced",
      "Year Built         - 1951           Heating System Fuel - Gas",
      "",
      "Notes: Notes one of home 1",
      "Notes: Second line",
      "Notes: Third line",
      "Notes: Fourth line",
      "",
      "                              Home Number -     1",
      "<N>ext Home t<O>ggle Screens <R>elist <G>oto # <S>ave <B>ack up <P>rint <Q>uit",
      "",
      "",
    ]);
    const screenshot = process.env.KESTROVA_WEB_SCREENSHOT;
    if (screenshot) await page.screenshot({ path: screenshot });

    // Closing the tab hangs up: the door ends, and its log says it ended for the hang-up (not
    // for a time limit or an idle caller).
    const doors = doorPids(server.child.pid);
    assert.equal(doors.length, 1, "one door for the one call");
    await page.close();
    await until("the door to end", () => !processAlive(doors[0]));
    // The door's own call log (--door-log): the web caller's start, and the hang-up.
    await waitFor("the door's own end line", () => /end \(hang-up\)/.test(doorLog()));
    const stamp = "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d node 1: ";
    assert.match(doorLog(), new RegExp(`^${stamp}start, caller "Web Caller", level 0, minutes left 60$`, "m"));
    assert.match(doorLog(), new RegExp(`^${stamp}end \\(hang-up\\) after 0:00:\\d\\d, caller "Web Caller", ` +
      'level 0, databases "WEB\\.HMS", searches 1$', "m"));
    await waitFor("the call's log line", () => /call 1 ended: caller hung up( \(line dropped\))?, door exit status 0, after \d+ s\n/.test(server.log))
      .catch((error) => { throw new Error(`${error.message}\n${server.log}`); });
  });

test("a door that ends closes the call, and the page tells how to call again", async () => {
  const page = await openCallPage();
  await answerToDatabaseMenu(page);
  await page.keyboard.press("b");  // back to the board: the door ends
  await waitFor("the page to say the call has ended",
    async () => (await statusText(page)).startsWith("The call has ended."));
  assert.equal(await statusText(page),
    "The call has ended. To call again, reload this page or press Call again.");
  assert.equal(await page.$eval("#again", (element) => element.hidden), false);
  await waitFor("the call's end in the log",
    () => /call \d+ ended: door ended, door exit status 0, after \d+ s/.test(server.log));
  await waitFor("the door's own quit line", () => /end \(quit\)/.test(doorLog()));

  // Call again: a new door, from the colour question on.
  await page.click("#call-again");
  await waitForScreen(page, "Do you have a color monitor");
  await page.close();
});

test("a paste longer than 256 characters is refused whole; the keys reach nothing", async () => {
  const page = await openCallPage();
  await page.focus(".xterm-helper-textarea");
  const refused = await page.evaluate(() => {
    const data = new DataTransfer();
    data.setData("text/plain", "y".repeat(300));
    const event = new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true });
    document.querySelector(".xterm-helper-textarea").dispatchEvent(event);
    return event.defaultPrevented;
  });
  assert.equal(refused, true);
  assert.equal(await statusText(page), "That paste is 300 characters long; at most 256 are taken.");
  // The colour question is still waiting: not one of the 300 keys reached the door, and the
  // next key, neither Y nor N, gets the question's hint.
  await page.keyboard.press("q");
  await waitForScreen(page, "Please press Y or N");
  await expectRows(page, 12, [
    "                   Do you have a color monitor Y or N",
    "",
    "                   Please press Y or N",
  ]);

  // A short paste is typed: its first "y" clears the hint, the second answers the question.
  await page.evaluate(() => {
    const data = new DataTransfer();
    data.setData("text/plain", "yy");
    document.querySelector(".xterm-helper-textarea").dispatchEvent(
      new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }));
  });
  await waitForScreen(page, "Kestrova Version 2.11");
  await page.close();
});

test("the page sends the arrows, ESC, ENTER and the character keys, and nothing else", async () => {
  const keysServer = await startServer(work, ["--kestrova", keyShowingDoor(work)]);
  const page = await browser.newPage();
  try {
    await page.goto(`${keysServer.url}/`);
    await waitForScreen(page, "ready");
    // Keys of the browser the program has no use for: none may reach the door. Tab leaves the
    // screen for the page's buttons and Shift+Tab comes back.
    await page.keyboard.press("Tab");
    await page.keyboard.down("Shift");
    await page.keyboard.press("Tab");
    await page.keyboard.up("Shift");
    assert.equal(await page.evaluate(() => document.activeElement.className), "xterm-helper-textarea");
    for (const key of ["F1", "F12", "Home", "End", "PageDown", "Insert", "Delete", "Backspace"]) {
      await page.keyboard.press(key);
    }
    for (const chord of [["Control", "l"], ["Control", "c"], ["Alt", "x"]]) {
      await page.keyboard.down(chord[0]);
      await page.keyboard.press(chord[1]);
      await page.keyboard.up(chord[0]);
    }
    // The keys it understands, then a last one to know that everything before it has come.
    for (const key of ["ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", "Escape", "Enter", "a",
      "Z", "5", " ", "-", "q"]) {
      await page.keyboard.press(key);
    }
    // The door shows what each read brought, so keys that came together share a line.
    assert.equal(await bytesUntilQ(page), "1b 5b 41 1b 5b 42 1b 5b 44 1b 5b 43 1b 0d 61 5a 35 20 2d 71");
  } finally {
    await page.close();
    await keysServer.stop();
  }
});
