// The zoomable web page in a real browser: Debian's chromium, headless, driven through its DevTools
// protocol by puppeteer-core (which downloads no browser of its own).
//
//   node browser_test.mjs TESSARIK_CLI NODE_MODULES_PARENT [SCREENSHOT_DIR]
//
// It makes a library of flat-coloured tiles and a mosaic of a picture of those colours with the
// command line, exports the page, opens index.html from a file:// address and checks that
//   - the first level draws and looks like the mosaic scaled to the same size (mean difference),
//   - zoomed into a cell, the screen shows that cell's tile (its flat colour),
//   - hovering the cell at close zoom shows its label (name, rank, changed by hand), and no label
//     shows at full view,
//   - the page asks for nothing but files of its folder,
//   - --web-names none leaves every name out, and bad folders are refused before any run.
// With SCREENSHOT_DIR it also saves the full view and the zoomed view there.
import { spawnSync } from "node:child_process";
import { createRequire } from "node:module";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { bmpBytes, readBmp, readPng } from "./pictures.mjs";

const [cli, modulesParent, screenshotDir] = process.argv.slice(2);
if (!cli || !modulesParent) {
  console.error("usage: node browser_test.mjs TESSARIK_CLI NODE_MODULES_PARENT [SCREENSHOT_DIR]");
  process.exit(2);
}
const puppeteer = createRequire(path.join(path.resolve(modulesParent), "package.json"))("puppeteer-core");

let passed = 0, failed = 0;
function check(ok, what) {
  if (ok) passed++;
  else {
    failed++;
    console.log(`FAIL: ${what}`);
  }
}

const home = fs.mkdtempSync(path.join(os.tmpdir(), "tessarik-web-"));
function run(...args) {
  const r = spawnSync(cli, args, { encoding: "utf8" });
  return { status: r.status, out: r.stdout, err: r.stderr };
}
function mustRun(...args) {
  const r = run(...args);
  if (r.status !== 0) throw new Error(`tessarik-cli ${args.join(" ")}: status ${r.status}\n${r.err}`);
  return r;
}

// Twelve flat tiles, each named after its colour, and a source picture of soft patches of the same
// colours, so that each cell's best tile is plain to see.
const colours = [
  [230, 40, 40], [40, 200, 60], [40, 60, 220], [240, 220, 40], [230, 120, 30], [150, 50, 200],
  [40, 200, 210], [250, 250, 250], [20, 20, 20], [140, 90, 50], [240, 130, 190], [120, 160, 80],
];
const hex = (c) => c.map((v) => v.toString(16).padStart(2, "0")).join("");
const tiles = path.join(home, "tiles");
fs.mkdirSync(tiles);
colours.forEach((c, i) => fs.writeFileSync(path.join(tiles, `tile-${hex(c)}.bmp`), bmpBytes(64, 64, () => c)));
const source = path.join(home, "source.bmp");
fs.writeFileSync(source, bmpBytes(480, 360, (x, y) => colours[(Math.floor(x / 40) * 7 + Math.floor(y / 40) * 5) % 12]));

mustRun("install", "--home", home);
mustRun("library", "create", "--home", home, "--folder", tiles, "--name", "Flat");
const page = path.join(home, "page");
const mosaicFile = path.join(home, "mosaic.bmp");
// Cell (5, 4) takes its second-best tile by hand. No colorizing or blending: every cell shows its
// tile's own colour.
const settings = ["--set", "ColzBar=0", "--set", "BlendBar=0"];
const made = run("mosaic", "--home", home, "--library", "Flat", "--source", source, "--seed", "7", ...settings,
  "--substitute", "5,4,2", "--out", mosaicFile, "--web", page);
check(made.status === 0, `mosaic --web: status ${made.status}: ${made.err}`);
if (made.status !== 0) process.exit(1);
check(/Wrote web page /.test(made.out), "mosaic --web says where the page went");
for (const file of ["index.html", "mosaic.dzi", "mosaic_cells.js", "openseadragon/openseadragon.min.js",
  "openseadragon/images/home_rest.png", "mosaic_files/0/0_0.jpg"]) {
  check(fs.existsSync(path.join(page, file)), `the page folder holds ${file}`);
}
const cellScript = fs.readFileSync(path.join(page, "mosaic_cells.js"), "utf8");
check(!cellScript.includes(home), "the cell table names no folder of the user");
check(fs.readdirSync(home).every((name) => !name.startsWith(".page.")), "no temporary folder is left beside the page");

const mosaic = readBmp(fs.readFileSync(mosaicFile));
const dzi = fs.readFileSync(path.join(page, "mosaic.dzi"), "utf8");
check(dzi.includes(`Width="${mosaic.width}"`) && dzi.includes(`Height="${mosaic.height}"`),
  `the pyramid is ${mosaic.width} x ${mosaic.height} like the mosaic: ${dzi}`);
check(/TileSize="256"/.test(dzi) && /Overlap="1"/.test(dzi) && /Format="jpe?g"/.test(dzi), "256-pixel JPEG tiles, 1-pixel overlap");

// Bad folders are refused before anything runs.
fs.writeFileSync(path.join(home, "a-file"), "x");
fs.mkdirSync(path.join(home, "foreign"));
fs.writeFileSync(path.join(home, "foreign", "notes.txt"), "keep me");
for (const [dir, message] of [
  [path.join(home, "missing", "page"), "does not exist"],
  [path.join(home, "a-file"), "is a file"],
  [path.join(home, "foreign"), "holds other files"],
]) {
  const r = run("mosaic", "--home", home, "--library", "Flat", "--source", source, "--web", dir);
  check(r.status === 2 && r.err.includes(message), `--web ${path.basename(dir)}: status ${r.status}, ${r.err.trim()}`);
}
check(fs.readFileSync(path.join(home, "foreign", "notes.txt"), "utf8") === "keep me", "a foreign folder is left alone");

const sandbox = process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : [];
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
  headless: true,
  args: [...sandbox, "--disable-gpu", "--force-device-scale-factor=1", "--hide-scrollbars"],
});
const width = 900, height = 700;

// Opens a page, refusing every request that is not a file of its own folder.
async function openPage(folder) {
  const tab = await browser.newPage();
  await tab.setViewport({ width, height, deviceScaleFactor: 1 });
  const foreign = [];
  await tab.setRequestInterception(true);
  tab.on("request", (request) => {
    const url = request.url();
    if (url.startsWith(pathToFileURL(folder).href + "/")) request.continue();
    else {
      foreign.push(url);
      request.abort();
    }
  });
  const errors = [];
  tab.on("pageerror", (e) => errors.push(String(e)));
  await tab.goto(pathToFileURL(path.join(folder, "index.html")).href);
  await tab.waitForFunction(() => typeof viewer !== "undefined" && viewer.world.getItemCount() > 0, { timeout: 30000 });
  return { tab, foreign, errors };
}

// Waits until every tile of the view is drawn.
async function settled(tab) {
  await tab.waitForFunction(() => {
    const item = viewer.world.getItemAt(0);
    return item.getFullyLoaded() && !viewer.isAnimating?.() ;
  }, { timeout: 30000, polling: 100 });
  await tab.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
}

// Where the picture's pixel rectangle (x, y, w, h) lies on the screen.
function screenRect(tab, x, y, w, h) {
  return tab.evaluate((x, y, w, h) => {
    const r = viewer.viewport.viewportToViewerElementRectangle(viewer.viewport.imageToViewportRectangle(x, y, w, h));
    const box = viewer.element.getBoundingClientRect();
    return { x: r.x + box.left, y: r.y + box.top, w: r.width, h: r.height };
  }, x, y, w, h);
}

// The rectangles of the viewer's own controls (buttons, navigator), left out of comparisons.
function controlRects(tab) {
  return tab.evaluate(() => [viewer.navigator && viewer.navigator.element, viewer.buttonGroup && viewer.buttonGroup.element]
    .filter(Boolean).map((e) => { const r = e.getBoundingClientRect(); return { x: r.left, y: r.top, w: r.width, h: r.height }; }));
}

// Mean absolute difference per channel between the screenshot inside `rect` and the mosaic's
// area under each screen pixel (a box average, as a scaled-down picture shows it).
function meanDifference(shot, rect, controls) {
  const sum = new Float64Array((mosaic.width + 1) * (mosaic.height + 1) * 3);
  const W = mosaic.width + 1;
  for (let y = 1; y <= mosaic.height; y++)
    for (let x = 1; x <= mosaic.width; x++)
      for (let c = 0; c < 3; c++)
        sum[(y * W + x) * 3 + c] = mosaic.rgb[((y - 1) * mosaic.width + x - 1) * 3 + c] + sum[((y - 1) * W + x) * 3 + c] +
          sum[(y * W + x - 1) * 3 + c] - sum[((y - 1) * W + x - 1) * 3 + c];
  const scale = rect.w / mosaic.width;
  let total = 0, count = 0;
  for (let sy = Math.ceil(rect.y) + 1; sy < Math.floor(rect.y + rect.h) - 1; sy++) {
    for (let sx = Math.ceil(rect.x) + 1; sx < Math.floor(rect.x + rect.w) - 1; sx++) {
      if (sx < 0 || sy < 0 || sx >= shot.width || sy >= shot.height) continue;
      if (controls.some((r) => sx >= r.x - 2 && sx < r.x + r.w + 2 && sy >= r.y - 2 && sy < r.y + r.h + 2)) continue;
      const x0 = Math.max(0, Math.floor((sx - rect.x) / scale)), x1 = Math.min(mosaic.width, Math.max(x0 + 1, Math.floor((sx + 1 - rect.x) / scale)));
      const y0 = Math.max(0, Math.floor((sy - rect.y) / scale)), y1 = Math.min(mosaic.height, Math.max(y0 + 1, Math.floor((sy + 1 - rect.y) / scale)));
      const n = (x1 - x0) * (y1 - y0);
      for (let c = 0; c < 3; c++) {
        const s = sum[(y1 * W + x1) * 3 + c] - sum[(y0 * W + x1) * 3 + c] - sum[(y1 * W + x0) * 3 + c] + sum[(y0 * W + x0) * 3 + c];
        total += Math.abs(s / n - shot.rgb[(sy * shot.width + sx) * 3 + c]);
      }
      count += 3;
    }
  }
  return { mean: total / Math.max(1, count), pixels: count / 3 };
}

// The mean colour of the screenshot inside `rect`, shrunk by a fifth on every side.
function meanColour(shot, rect) {
  const sum = [0, 0, 0];
  let n = 0;
  for (let sy = Math.round(rect.y + rect.h / 5); sy < rect.y + rect.h * 4 / 5; sy++)
    for (let sx = Math.round(rect.x + rect.w / 5); sx < rect.x + rect.w * 4 / 5; sx++, n++)
      for (let c = 0; c < 3; c++) sum[c] += shot.rgb[(sy * shot.width + sx) * 3 + c];
  return sum.map((v) => v / Math.max(1, n));
}

async function labelText(tab) {
  return tab.evaluate(() => {
    const label = document.getElementById("label");
    return label.style.display === "none" ? null : label.textContent;
  });
}

async function hover(tab, rect) {
  await tab.mouse.move(rect.x + rect.w / 2 - 3, rect.y + rect.h / 2 - 3);
  await tab.mouse.move(rect.x + rect.w / 2, rect.y + rect.h / 2, { steps: 3 });
}

{
  const { tab, foreign, errors } = await openPage(page);
  await settled(tab);
  const shot = readPng(await tab.screenshot({ type: "png" }));
  if (screenshotDir) fs.writeFileSync(path.join(screenshotDir, "web-page-full.png"), await tab.screenshot({ type: "png" }));
  const full = await screenRect(tab, 0, 0, mosaic.width, mosaic.height);
  check(full.w > width / 2 || full.h > height / 2, `the first level fills the view: ${JSON.stringify(full)}`);
  const controls = await controlRects(tab);
  const diff = meanDifference(shot, full, controls);
  console.log(`full view: mosaic ${mosaic.width} x ${mosaic.height} drawn at ${full.w.toFixed(0)} x ${full.h.toFixed(0)}, ` +
    `mean difference ${diff.mean.toFixed(2)} per channel over ${diff.pixels} pixels`);
  check(diff.pixels > 10000 && diff.mean < 12, `full view vs the mosaic scaled: mean difference ${diff.mean.toFixed(2)} over ${diff.pixels} pixels`);
  // The same comparison against the mosaic shifted by a cell must fail, or it proves nothing.
  const shifted = meanDifference(shot, { ...full, x: full.x + full.w / 10 }, controls);
  check(shifted.mean > 3 * diff.mean + 5, `a shifted mosaic differs clearly (${shifted.mean.toFixed(2)})`);

  const table = await tab.evaluate(() => cellTable);
  check(table && table.cells.length > 50, `the cell table is loaded: ${table && table.cells.length} cells`);
  // No label at full view: the cells are too small to read.
  const some = table.cells[Math.floor(table.cells.length / 2)];
  await hover(tab, await screenRect(tab, some[0], some[1], some[2], some[3]));
  check((await labelText(tab)) === null, "no label at full view");

  // The cell changed by hand: column 5, row 4 of a grid numbered column by column.
  const edited = table.cells.find((c) => c[6] === 1);
  check(edited !== undefined && table.cells.filter((c) => c[6] === 1).length >= 1, "the edited cell is marked as changed by hand");
  const cell = edited || some;
  await tab.evaluate((x, y, w, h) => {
    viewer.viewport.fitBounds(viewer.viewport.imageToViewportRectangle(x - w, y - h, 3 * w, 3 * h), true);
  }, cell[0], cell[1], cell[2], cell[3]);
  await settled(tab);
  const zoomedBytes = await tab.screenshot({ type: "png" });
  const zoomed = readPng(zoomedBytes);
  const rect = await screenRect(tab, cell[0], cell[1], cell[2], cell[3]);
  const name = table.names[cell[7]];
  const colour = meanColour(zoomed, rect);
  const expected = name && name.match(/tile-([0-9a-f]{6})\.bmp/)
    ? [0, 2, 4].map((i) => parseInt(name.match(/tile-([0-9a-f]{6})/)[1].slice(i, i + 2), 16)) : null;
  check(expected !== null, `the cell's tile has its name: ${name}`);
  const off = expected ? Math.max(...colour.map((v, i) => Math.abs(v - expected[i]))) : 999;
  console.log(`zoomed: cell ${cell.slice(0, 4).join(",")} drawn ${rect.w.toFixed(0)} px wide, colour ` +
    `${colour.map((v) => v.toFixed(0))}, its tile ${name} ${expected}`);
  check(rect.w > 150 && off < 10, `zoomed in (${rect.w.toFixed(0)} px wide), the cell shows its tile ${name}: ` +
    `${colour.map((v) => v.toFixed(0))} vs ${expected}`);

  await hover(tab, rect);
  await tab.waitForFunction(() => document.getElementById("label").style.display === "block", { timeout: 5000 }).catch(() => {});
  const label = await labelText(tab);
  check(label === `${name} \u00b7 rank ${cell[5]} \u00b7 changed by hand` && cell[5] === 2,
    `the label of the cell changed by hand: "${label}" (rank ${cell[5]})`);
  if (screenshotDir) fs.writeFileSync(path.join(screenshotDir, "web-page-cell.png"), await tab.screenshot({ type: "png" }));

  // A neighbour that kept its matched tile: its own name and rank, nothing about editing.
  const neighbour = table.cells.find((c) => c[6] === 0 && c[1] === cell[1] && c[0] === cell[0] + cell[2]);
  await hover(tab, await screenRect(tab, neighbour[0], neighbour[1], neighbour[2], neighbour[3]));
  const other = await labelText(tab);
  check(other === `${table.names[neighbour[7]]} \u00b7 rank ${neighbour[5]}`, `the neighbour's label: "${other}"`);
  check(foreign.length === 0, `the page asked for nothing outside its folder: ${foreign.join(", ")}`);
  check(errors.length === 0, `no script errors: ${errors.join("; ")}`);
  await tab.close();
}

// Without names: the table holds none, and the label gives the tile's number.
{
  const anonymous = path.join(home, "anonymous");
  const r = run("mosaic", "--home", home, "--library", "Flat", "--source", source, "--seed", "7", ...settings,
    "--web", anonymous, "--web-names", "none", "--quiet");
  check(r.status === 0, `--web-names none: status ${r.status}: ${r.err}`);
  const script = fs.readFileSync(path.join(anonymous, "mosaic_cells.js"), "utf8");
  check(script.includes('"names":[]') && !script.includes("tile-"), "--web-names none leaves every name out");
  const { tab } = await openPage(anonymous);
  await settled(tab);
  const c = await tab.evaluate(() => cellTable.cells[Math.floor(cellTable.cells.length / 3)]);
  await tab.evaluate((x, y, w, h) => {
    viewer.viewport.fitBounds(viewer.viewport.imageToViewportRectangle(x - w, y - h, 3 * w, 3 * h), true);
  }, c[0], c[1], c[2], c[3]);
  await settled(tab);
  await hover(tab, await screenRect(tab, c[0], c[1], c[2], c[3]));
  const label = await labelText(tab);
  check(label === `Tile ${c[4]} \u00b7 rank ${c[5]}`, `the label without names: "${label}"`);
  await tab.close();
}

await browser.close();
fs.rmSync(home, { recursive: true, force: true });
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
