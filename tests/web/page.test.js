// The web page as a person uses it, in Debian's chromium: docview's view against the frames the
// headless machine draws with the page's own drawing, the keys and clicks, the closing screen,
// picshow's picture, no errors, and a tab that idles while the program waits.
"use strict";

const { test, before, after } = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const puppeteer = require("puppeteer-core");

const url = process.env.CREW_WEB_URL;
const reference = process.env.CREW_REFERENCE;
const cellWidth = 9, cellHeight = 16;

let browser, page;
const errors = [];

function referenceFrame(name) {
  const [width, height] = fs.readFileSync(path.join(reference, name + ".size"), "utf8")
    .trim().split(" ").map(Number);
  return { width, height, rgba: fs.readFileSync(path.join(reference, name + ".rgba")) };
}

async function canvasFrame() {
  return page.evaluate(() => {
    const canvas = document.getElementById("screen");
    const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height);
    return { width: canvas.width, height: canvas.height, rgba: Array.from(data.data) };
  });
}

// The text cells (0-based column, row) whose pixels differ, leaving out the rows and cells the
// reference cannot know: the status bar's date and time, and where the pointer stands.
function differingCells(shown, wanted, { skipRows = [], skipCells = [] } = {}) {
  assert.strictEqual(shown.width, wanted.width);
  assert.strictEqual(shown.height, wanted.height);
  const cells = new Set();
  for (let y = 0; y < wanted.height; y++) {
    const row = Math.floor(y / cellHeight);
    if (skipRows.includes(row)) continue;
    for (let x = 0; x < wanted.width; x++) {
      const column = Math.floor(x / cellWidth);
      if (skipCells.some(([c, r]) => c === column && r === row)) continue;
      const i = (y * wanted.width + x) * 4;
      for (let k = 0; k < 3; k++) {
        if (shown.rgba[i + k] !== wanted.rgba[i + k]) {
          cells.add(column + "," + row);
          break;
        }
      }
    }
  }
  return [...cells];
}

// Waits until the canvas shows this reference frame (the program answers a key at its next
// wait, the page draws at its next frame), and says which cells still differ after a while.
async function expectFrame(name, options, message) {
  const wanted = referenceFrame(name);
  let cells = [];
  for (const end = Date.now() + 3000; Date.now() < end;) {
    cells = differingCells(await canvasFrame(), wanted, options);
    if (cells.length === 0) return;
    await new Promise((r) => setTimeout(r, 100));
  }
  assert.deepStrictEqual(cells, [], message);
}

async function waitFor(condition, ms, what) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    if (await page.evaluate(condition)) return;
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error("waited " + ms + " ms for " + what);
}

// A pixel of the canvas, as [r, g, b].
function pixelAt(x, y) {
  return page.evaluate((px, py) => Array.from(document.getElementById("screen")
    .getContext("2d").getImageData(px, py, 1, 1).data.slice(0, 3)), x, y);
}

// The page's point at the middle of a text cell.
async function cellPoint(column, row) {
  const box = await page.evaluate(() => {
    const r = document.getElementById("screen").getBoundingClientRect();
    return { x: r.left, y: r.top, width: r.width, height: r.height };
  });
  return { x: box.x + (column + 0.5) * box.width / 80, y: box.y + (row + 0.5) * box.height / 25 };
}

async function click(column, row, holdMs) {
  const p = await cellPoint(column, row);
  await page.mouse.move(p.x, p.y);
  await page.mouse.down();
  await new Promise((r) => setTimeout(r, holdMs));
  await page.mouse.up();
  await new Promise((r) => setTimeout(r, 400));
}

const pause = (ms) => new Promise((r) => setTimeout(r, ms));
const statusRow = 24;

before(async () => {
  const args = ["--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync"];
  // Chromium will not start as root with its sandbox; a user's run keeps it.
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  browser = await puppeteer.launch({ executablePath: process.env.CREW_CHROMIUM, headless: "new", args });
  page = await browser.newPage();
  await page.setViewport({ width: 1500, height: 900 });
  page.on("console", (m) => { if (m.type() === "error") errors.push(m.text()); });
  page.on("pageerror", (e) => errors.push(e.message));
  await page.goto(url);
});

after(async () => {
  if (browser) await browser.close();
});

test("docview fades in its view as the headless machine draws it, and its keys scroll it", async () => {
  // The title bar in the bar colour at full strength: the fade-in is over.
  await waitFor(() => {
    const c = document.getElementById("screen").getContext("2d").getImageData(4, 4, 1, 1).data;
    return c[0] === 0x55 && c[1] === 0x55 && c[2] === 0xff;
  }, 15000, "the view");
  // The pointer stands where the driver puts it at its start, as in the reference.
  const skip = { skipRows: [statusRow], skipCells: [[40, 12]] };
  await expectFrame("view", skip, "the view");
  await page.keyboard.press("PageDown");
  await expectFrame("pgdn", skip, "after PgDn");
  await page.keyboard.press("ArrowDown");
  await expectFrame("down", skip, "after Down");
});

test("the first picture comes within a second of the page, a key's within one animation frame", async (t) => {
  const firstMs = await page.evaluate(() => Module.firstFrameAt);
  t.diagnostic("first picture " + firstMs.toFixed(1) + " ms after the page's start");
  assert.ok(firstMs < 1000, firstMs + " ms");
  const latencies = [];
  for (const key of ["ArrowUp", "ArrowDown", "ArrowUp", "ArrowDown", "ArrowUp", "ArrowDown"]) {
    const before = await page.evaluate(() => Module.framesDrawn);
    await page.keyboard.press(key);
    await waitFor(`Module.framesDrawn > ${before}`, 2000, "the key's picture");
    latencies.push(await page.evaluate(() => Module.lastFrameAt - Module.lastKeyAt));
  }
  latencies.sort((a, b) => a - b);
  t.diagnostic("key to picture: " + latencies.map((ms) => ms.toFixed(1)).join(", ") + " ms");
  assert.ok(latencies[Math.floor(latencies.length / 2)] < 1000 / 60, "median " + latencies);
});

test("a click on a scroll bar's arrow moves one line, also held a little", async () => {
  // The right scroll bar's arrows: up on row 3, down on row 23 (1-based).
  for (const holdMs of [0, 30, 80]) {
    // The pointer is on the arrow now, and no longer where the reference has it.
    await click(79, 2, holdMs);
    await expectFrame("pgdn", { skipRows: [statusRow], skipCells: [[79, 2], [40, 12]] },
      "up, held " + holdMs + " ms");
    await click(79, 22, holdMs);
    await expectFrame("down", { skipRows: [statusRow], skipCells: [[79, 22], [40, 12]] },
      "down, held " + holdMs + " ms");
  }
});

test("F7 prints into the file the page offers, the same bytes as the headless printout", async () => {
  await page.keyboard.press("F7");
  await waitFor(() => !document.getElementById("printout").hidden, 5000, "the printout's link");
  const printed = Buffer.from(await page.evaluate(async () => {
    const response = await fetch(document.getElementById("printout").href);
    return Array.from(new Uint8Array(await response.arrayBuffer()));
  }));
  // The pages' headers carry the date and time of printing, which differ.
  const pages = (bytes) => bytes.toString("latin1").replace(/^Crewmrph\.Doc .*$/gm, "HEADER");
  const wanted = fs.readFileSync(path.join(reference, "LPT1.PRN"));
  assert.strictEqual(printed.length, wanted.length);
  assert.strictEqual(pages(printed), pages(wanted));
});

test("the tab idles while the view waits: the clock's second only", async () => {
  const before = await page.evaluate(() => Module.framesDrawn);
  await pause(3000);
  const drawn = (await page.evaluate(() => Module.framesDrawn)) - before;
  assert.ok(drawn <= 4, drawn + " frames in 3 s");
});

// The first white dot of a frame above its last two rows (the credit line comes there last).
function whiteDot(frame) {
  for (let i = 0; i < frame.width * (frame.height - 2 * cellHeight); i++) {
    const p = frame.rgba.subarray(i * 4, i * 4 + 3);
    if (p[0] === 255 && p[1] === 255 && p[2] === 255) return { x: i % frame.width, y: Math.floor(i / frame.width) };
  }
  throw new Error("no white dot");
}

test("the close icon ends the view; the closing screen fades in exactly; its last screen as the headless one's", async () => {
  const end = referenceFrame("end");
  const dot = whiteDot(end);
  await click(3, 1, 30);  // the ■ of [■]
  // The closing screen fades in through the DAC: a white dot (63, 63, 63) shows at level L as
  // L * 63 div 63 = L in each component, in 8 bits L * 255 div 63.
  const exact = new Set(Array.from({ length: 64 }, (_, level) => Math.floor(level * 255 / 63)));
  // The view fades out to black first.
  await waitFor(`(() => {
    const d = document.getElementById("screen").getContext("2d").getImageData(${dot.x}, ${dot.y}, 1, 1).data;
    return d[0] === 0 && d[1] === 0 && d[2] === 0;
  })()`, 5000, "the view's fade to black");
  const seen = new Set();
  for (const stop = Date.now() + 5000; Date.now() < stop;) {
    const [r, g, b] = await pixelAt(dot.x, dot.y);
    assert.ok(r === g && g === b && exact.has(r), "the dot at " + [r, g, b] + " is no fade level");
    seen.add(r);
    if (r === 255) break;
  }
  assert.ok(seen.has(0) && seen.has(255), "from black to white: " + [...seen]);
  assert.ok(seen.size >= 10, "the fade in steps: " + [...seen].sort((a, b) => a - b));
  await page.keyboard.press("Space");
  await waitFor(() => !document.getElementById("ended").hidden, 5000, "the end");
  assert.strictEqual(await page.evaluate(() => document.getElementById("ended").textContent),
    "the program ended with exit code 0");
  // The closing screen with the credit line, letter by letter in its colours.
  await expectFrame("end", {}, "the last screen");
});

test("picshow shows its picture pixel for pixel, and ends with 0 at a key", async () => {
  await page.click("#picshow");
  await waitFor(() => document.getElementById("screen").width === 320, 10000, "the picture");
  await expectFrame("picture", {}, "the picture");
  await page.focus("#screen");
  await page.keyboard.press("Space");
  await waitFor(() => !document.getElementById("ended").hidden, 5000, "the end");
  assert.strictEqual(await page.evaluate(() => document.getElementById("ended").textContent),
    "the program ended with exit code 0");
});

test("a dropped picture program of 16 colours shows in its mode pixel for pixel", async () => {
  const input = await page.$("#file");
  await input.uploadFile(path.join(reference, "SIXTEEN.EXE"));
  await waitFor(() => document.getElementById("screen").width === 640, 10000, "mode 12h");
  await expectFrame("program", {}, "the dropped program's picture");
  await page.focus("#screen");
  await page.keyboard.press("Space");
  await waitFor(() => !document.getElementById("ended").hidden, 5000, "the end");
});

test("nothing went wrong on the page", () => {
  assert.deepStrictEqual(errors, []);
});
