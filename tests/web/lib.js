// What the web tests share: skipping (exit 77) when the browser, the driver or the page is
// missing, a local static server, headless Chromium, the native program and simulator as
// references, PNG decoding and the canvas's pixels. Every wait is for a condition.
'use strict';
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { spawnSync } = require('child_process');

const chromiumPath = process.env.GUDGEON_CHROMIUM || '/usr/bin/chromium';
const pagePath = process.env.GUDGEON_PAGE;
const nativeDir = process.env.GUDGEON_NATIVE_DIR;

function skip(why) {
  console.log(`SKIP: ${why}`);
  process.exit(77);
}

function loadDriver() {
  if (!fs.existsSync(chromiumPath)) skip(`no chromium at ${chromiumPath}`);
  try {
    return require('playwright-core');
  } catch (error) {
    skip('no playwright-core: run scripts/install-deps --web');
  }
}

// Runs `body` and reports; every resource registered with `cleanup` is let go, pass or fail.
async function main(body) {
  const { chromium } = loadDriver();
  if (!pagePath || !fs.existsSync(pagePath)) throw new Error(`no page at ${pagePath}`);
  for (const tool of ['gudgeon', 'gudgeon-sim']) {
    if (!fs.existsSync(path.join(nativeDir, tool)))
      throw new Error(`no ${tool} in ${nativeDir}: build the release preset first`);
  }
  const cleanups = [];
  const context = {
    chromium,
    cleanup: (fn) => cleanups.push(fn),
    scratch: fs.mkdtempSync(path.join(os.tmpdir(), 'gudgeon-web-')),
  };
  context.cleanup(() => fs.rmSync(context.scratch, { recursive: true, force: true }));
  let failed = false;
  try {
    await body(context);
  } catch (error) {
    failed = true;
    console.log(`FAIL: ${error.stack || error}`);
  } finally {
    for (const fn of cleanups.reverse()) {
      try {
        await fn();
      } catch (error) {
        console.log(`cleanup: ${error}`);
      }
    }
  }
  if (!failed) console.log('ok');
  process.exit(failed ? 1 : 0);
}

async function launch(context) {
  const browser = await context.chromium.launch({
    executablePath: chromiumPath,
    args: ['--disable-background-networking', '--disable-gpu', '--disable-extensions',
           '--disable-sync', '--no-first-run', '--disable-component-update'],
  });
  context.cleanup(() => browser.close());
  return browser;
}

// Serves the page's folder on 127.0.0.1, with no headers beyond the content type.
async function serve(context) {
  const root = path.dirname(pagePath);
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
  const server = http.createServer((request, response) => {
    const name = path.normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
    const file = path.join(root, name);
    if (!file.startsWith(root) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    response.end(fs.readFileSync(file));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  context.cleanup(() => new Promise((resolve) => server.close(resolve)));
  return `http://127.0.0.1:${server.address().port}/${path.basename(pagePath)}`;
}

function fileUrl() {
  return `file://${pagePath}`;
}

// A new page whose every request is recorded; `foreign()` lists those not of the page's own
// files (data: and blob: URLs are the page's own bytes). `init(arg)`, if given, runs in the
// page before any of its own scripts.
async function openPage(browser, url, { init, arg } = {}) {
  const page = await browser.newPage();
  const requests = [];
  const errors = [];
  page.on('request', (request) => requests.push(request.url()));
  page.on('pageerror', (error) => errors.push(String(error)));
  page.setDefaultTimeout(15000);
  if (init) await page.addInitScript(init, arg);
  await page.goto(url);
  const base = url.replace(/[?#].*$/, '').replace(/[^/]*$/, '');
  page.foreign = () =>
    requests.filter((u) => !u.startsWith(base) && !u.startsWith('data:') && !u.startsWith('blob:'));
  page.errors = errors;
  return page;
}

const consoleText = (page) => page.evaluate(() => document.getElementById('console').textContent);

// Waits until #console ends with `suffix` (the prompt now waiting, the text being typed).
async function waitForConsole(page, suffix) {
  try {
    await page.waitForFunction(
      (end) => document.getElementById('console').textContent.endsWith(end), suffix);
  } catch (error) {
    throw new Error(`console never ended with ${JSON.stringify(suffix)}; it shows:\n${await consoleText(page)}`);
  }
}

const waitForPlot = (page) => page.waitForFunction(() => gudgeonScreen.firstFrameShown);
const waitForEnd = (page) => page.waitForFunction(() => document.body.dataset.state === 'done');

async function canvasPixels(page) {
  const data = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < pixels.length; i += 4)
      text += String.fromCharCode(pixels[i], pixels[i + 1], pixels[i + 2]);
    return text;
  });
  return Buffer.from(data, 'latin1');
}

// Waits until the canvas differs from `before` (a frame presented since), and returns it.
async function canvasChangedFrom(page, before) {
  const sum = (pixels) => {
    let h = 0;
    for (let i = 0; i < pixels.length; ++i) h = (Math.imul(h, 31) + pixels[i]) | 0;
    return h;
  };
  const expected = sum(before);
  try {
    await page.waitForFunction(([was, source]) => {
      const canvas = document.getElementById('screen');
      const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      const rgb = new Uint8Array(data.length / 4 * 3);
      for (let i = 0, j = 0; i < data.length; i += 4, j += 3) rgb.set(data.subarray(i, i + 3), j);
      return new Function('pixels', `return (${source})(pixels)`)(rgb) !== was;
    }, [expected, sum.toString()]);
  } catch (error) {
    throw new Error(`the canvas never changed: ${error.message}`);
  }
  return canvasPixels(page);
}

// A PNG's pixels as RGB bytes (palette, grey or RGB, 8 bits or fewer a sample).
function decodePng(bytes) {
  let at = 8;
  let width = 0, height = 0, depth = 0, type = 0;
  let palette = null;
  const idat = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at);
    const kind = bytes.toString('latin1', at + 4, at + 8);
    const data = bytes.subarray(at + 8, at + 8 + length);
    if (kind === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      depth = data[8];
      type = data[9];
    } else if (kind === 'PLTE') {
      palette = data;
    } else if (kind === 'IDAT') {
      idat.push(data);
    }
    at += 12 + length;
  }
  const channels = { 0: 1, 2: 3, 3: 1 }[type];
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = Math.ceil((width * channels * depth) / 8);
  const step = Math.max(1, (channels * depth) / 8);
  const rows = [];
  let previous = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const row = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; ++i) {
      const a = i >= step ? row[i - step] : 0;
      const b = previous[i];
      const c = i >= step ? previous[i - step] : 0;
      const p = a + b - c;
      const paeth = Math.abs(p - a) <= Math.abs(p - b) && Math.abs(p - a) <= Math.abs(p - c)
        ? a : Math.abs(p - b) <= Math.abs(p - c) ? b : c;
      row[i] = (row[i] + [0, a, b, (a + b) >> 1, paeth][filter]) & 0xff;
    }
    rows.push(row);
    previous = row;
  }
  const rgb = Buffer.alloc(width * height * 3);
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      let sample;
      if (depth < 8) {
        const bit = x * depth;
        sample = (rows[y][bit >> 3] >> (8 - depth - (bit & 7))) & ((1 << depth) - 1);
      }
      const o = (y * width + x) * 3;
      if (type === 3) {
        const s = depth < 8 ? sample : rows[y][x];
        palette.copy(rgb, o, s * 3, s * 3 + 3);
      } else if (type === 0) {
        rgb.fill(depth < 8 ? (sample * 255) / ((1 << depth) - 1) : rows[y][x], o, o + 3);
      } else {
        rows[y].copy(rgb, o, x * 3, x * 3 + 3);
      }
    }
  }
  return { width, height, rgb };
}

// Where two RGB screens first differ, for a message; null when they are the same.
function firstDifference(a, b, width = 640) {
  if (a.length !== b.length) return `sizes ${a.length} and ${b.length}`;
  for (let i = 0; i < a.length; i += 3) {
    if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2])
      return `pixel (${(i / 3) % width}, ${Math.floor(i / 3 / width)})`;
  }
  return null;
}

function expectSameScreen(actual, expected, what) {
  const difference = firstDifference(actual, expected);
  if (difference) throw new Error(`${what}: the canvas differs at ${difference}`);
}

// Output as a terminal shows it: a carriage return before a line feed moves nothing that
// stays on the screen.
const asTerminalShows = (text) => text.replace(/\r+\n/g, '\n');

// The native program in a fresh folder, with no display.
function runNative(args, { input = '', dir } = {}) {
  fs.mkdirSync(dir, { recursive: true });
  const env = { ...process.env };
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  const result = spawnSync(path.join(nativeDir, 'gudgeon'), args, { cwd: dir, input, env });
  return { code: result.status, stdout: result.stdout.toString('latin1'),
           stderr: result.stderr.toString('latin1') };
}

// The simulator's screen after a script, as RGB bytes.
function simulatedScreen(script, name, dir) {
  fs.mkdirSync(dir, { recursive: true });
  const result = spawnSync(path.join(nativeDir, 'gudgeon-sim'), ['--dir', dir, '-'],
                           { input: script });
  if (result.status !== 0 && !fs.existsSync(path.join(dir, name)))
    throw new Error(`gudgeon-sim failed: ${result.stderr}`);
  return decodePng(fs.readFileSync(path.join(dir, name))).rgb;
}

// Clicks the link offered for `name` and returns the downloaded bytes.
async function download(page, name) {
  const link = page.locator(`#files a[download="${name}"]`);
  const [file] = await Promise.all([page.waitForEvent('download'), link.click()]);
  return fs.readFileSync(await file.path());
}

const offered = (page) =>
  page.evaluate(() => [...document.querySelectorAll('#files a')].map((a) => a.download));

function expectEqual(actual, expected, what) {
  const same = Buffer.isBuffer(expected) ? Buffer.compare(actual, expected) === 0
                                         : actual === expected;
  if (!same)
    throw new Error(`${what} differs:\n--- page\n${actual}\n--- expected\n${expected}`);
}

// While the page's libm sine and cosine may differ from the native one in the last bit, a
// CSV can only be the same table: the same rows, angles and empty fields, and every other
// number within a few units in the last place.
// `exactColumns`: how many leading columns must be the same text.
function expectCloseCsv(actual, expected, what, exactColumns = 1) {
  const a = actual.split('\n');
  const b = expected.split('\n');
  if (a.length !== b.length || a[0] !== b[0]) throw new Error(`${what}: other rows or header`);
  for (let i = 1; i < a.length; ++i) {
    const x = a[i].split(',');
    const y = b[i].split(',');
    const close = x.length === y.length && x.every((field, j) =>
      field === y[j] || (j >= exactColumns && field !== '' && y[j] !== '' &&
                         Math.abs(Number(field) - Number(y[j])) <= 1e-14 * Math.abs(Number(y[j]))));
    if (!close) throw new Error(`${what}: row ${i} is ${a[i]}, the native program's ${b[i]}`);
  }
}

// The same for a report: the same lines, and in each row the same angle and X and Z
// within a few units in the last place of the doubles the rows print (so "-0.000" and
// "0.000" of a value a few ulps from zero are the same).
function closeReport(actual, expected) {
  const a = actual.split('\r\n');
  const b = expected.split('\r\n');
  if (a.length !== b.length) return false;
  return a.every((line, i) => {
    if (line === b[i]) return true;
    // Three decimals each; a value too wide for its field runs into the one before.
    const fields = (text) => (text.match(/^ *(-?\d+\.\d{3}) *(-?\d+\.\d{3}) *(-?\d+\.\d{3})$/) || [])
      .slice(1).map(Number);
    const x = fields(line);
    const y = fields(b[i]);
    return x.length === 3 && y.length === 3 && x[0] === y[0] &&
      [1, 2].every((j) => Math.abs(x[j] - y[j]) <= 1e-14 * Math.max(Math.abs(y[j]), 1e-3));
  });
}

// Where on the page a canvas pixel is: its centre, at the canvas's scale.
async function pagePoint(page, x, y) {
  const box = await page.locator('#screen').boundingBox();
  return [box.x + ((x + 0.5) * box.width) / 640, box.y + ((y + 0.5) * box.height) / 480];
}

module.exports = {
  main, launch, serve, fileUrl, openPage, consoleText, waitForConsole, waitForPlot, waitForEnd,
  canvasPixels, canvasChangedFrom, decodePng, expectSameScreen, runNative, simulatedScreen,
  download, offered, expectEqual, expectCloseCsv, closeReport, asTerminalShows, pagePoint, pagePath,
};
