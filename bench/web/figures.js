// bench/web/figures.js [RUNS]: the web edition's figures in one headless Chromium, with
// GUDGEON_PAGE, GUDGEON_NATIVE_DIR (as the web tests have them) and GUDGEON_SOFT_NATIVE (a
// native gudgeon built with -DGUDGEON_SOFTWARE_EXTENDED=ON):
//   - navigation start to the first curve pixel drawn, all three values in the query, beside
//     plain_page.html drawing the same two curves with the canvas 2D API and beside an empty
//     program built by the same emcc (its main reached) and beside the page's module alone
//     (its script read, the module compiled and instantiated with do-nothing imports, nothing
//     run: no runtime could start the program sooner); runs interleaved, the order rotating;
//     medians with their range and the ratio;
//   - the program's run to its first frame (run start to the canvas painted) in a fresh page
//     and in a second run in the same tab ("Run again"): the difference is what the page pays
//     once, V8 compiling each function on its first call;
//   - the sweep's cost at 180,000 rows (step 0.001, a batch run: report written and offered)
//     in the page, against the native software-path build pinned to one core (taskset);
//   - the bytes the page loads over HTTP, and the main thread's busy time over 3 idle seconds
//     with the plot on view (after 3 s of settling), beside the plain page's.
// Figures only: nothing passes or fails on them.
'use strict';
const fs = require('fs');
const path = require('path');
const { spawnSync } = require('child_process');
const web = require('../../tests/web/lib');

const runs = Number(process.argv[2] || 11);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const spread = (xs) => `${median(xs).toFixed(1)} ms (${Math.min(...xs).toFixed(1)}-${Math.max(...xs).toFixed(1)})`;

async function markTime(browser, url, mark, ready) {
  const page = await browser.newPage();
  await page.goto(url);
  await page.waitForFunction(ready);
  const time = await page.evaluate((name) => performance.getEntriesByName(name)[0].startTime, mark);
  await page.close();
  return time;
}

// The page's module in a script of its own beside an HTML file that only compiles and
// instantiates it, each import a function that does nothing.
function moduleAlonePage(dir) {
  const wasm = fs.readFileSync(path.join(path.dirname(web.pagePath), 'program', 'gudgeon.wasm'));
  const names = WebAssembly.Module.imports(new WebAssembly.Module(wasm)).map((i) => [i.module, i.name]);
  fs.writeFileSync(path.join(dir, 'module.js'), `var bytes = Uint8Array.fromBase64('${wasm.toString('base64')}');`);
  fs.writeFileSync(path.join(dir, 'module.html'), `<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>the module alone</title></head><body>
<canvas id="screen" width="640" height="480"></canvas>
<script src="module.js"></script>
<script>
  const imports = {};
  for (const [module, name] of ${JSON.stringify(names)}) (imports[module] ??= {})[name] = () => 0;
  WebAssembly.compile(bytes).then((module) => WebAssembly.instantiate(module, imports))
    .then(() => performance.mark('gudgeon-first-frame'));
</script></body></html>`);
  return `file://${path.join(dir, 'module.html')}`;
}

function nativeSweep(program, dir) {
  const start = process.hrtime.bigint();
  const result = spawnSync('taskset', ['-c', '0', program, '--batch', '--step=0.001'], { cwd: dir });
  if (result.status !== 0) throw new Error(`${program} failed`);
  return Number(process.hrtime.bigint() - start) / 1e6;
}

web.main(async (context) => {
  const browser = await web.launch(context);
  const query = '?rod=2.4&radius=0.6&step=5';
  const plain = `file://${path.join(__dirname, 'plain_page.html')}${query}`;
  const empty = `file://${path.join(path.dirname(web.pagePath), '..', 'bench', 'web', 'empty.html')}`;
  const alone = moduleAlonePage(context.scratch);
  const marked = () => performance.getEntriesByName('gudgeon-first-frame').length > 0;
  const page = [];
  const peer = [];
  const floor = [];
  const bare = [];
  for (let i = 0; i < runs; ++i) {
    const order = [['page', page, web.fileUrl() + query], ['peer', peer, plain], ['floor', floor, empty],
                   ['bare', bare, alone]];
    for (let k = 0; k < order.length; ++k) {
      const [, times, url] = order[(k + i) % order.length];
      times.push(await markTime(browser, url, 'gudgeon-first-frame', marked));
    }
  }
  console.log(`navigation start -> first curve pixel, ${runs} runs each:`);
  console.log(`  the page (${query})          ${spread(page)}`);
  console.log(`  plain canvas 2D page          ${spread(peer)}`);
  console.log(`  ratio of medians              ${(median(page) / median(peer)).toFixed(2)}`);
  console.log(`  an empty program by this emcc ${spread(floor)} (to its main), ` +
              `${(median(floor) / median(peer)).toFixed(2)} of the plain page`);
  console.log(`  the page's module alone       ${spread(bare)} (instantiated, nothing run), ` +
              `${(median(bare) / median(peer)).toFixed(2)} of the plain page`);

  const runToFrame = (page, k) => page.evaluate((k) => {
    const at = (name) => performance.getEntriesByName(name)[k].startTime;
    return at('gudgeon-run-frame') - at('gudgeon-run-start');
  }, k);
  const firstRun = [];
  const againRun = [];
  for (let i = 0; i < runs; ++i) {
    const p = await browser.newPage();
    await p.goto(web.fileUrl() + query);
    await p.waitForFunction(marked);
    firstRun.push(await runToFrame(p, 0));
    await p.keyboard.press('Escape');
    await web.waitForEnd(p);
    await p.click('#again');
    await p.waitForFunction(() => performance.getEntriesByName('gudgeon-run-frame').length > 1);
    againRun.push(await runToFrame(p, 1));
    await p.close();
  }
  console.log('the program\'s run to its first frame:');
  console.log(`  first run in a fresh page     ${spread(firstRun)}`);
  console.log(`  second run in the same tab    ${spread(againRun)}`);

  const soft = process.env.GUDGEON_SOFT_NATIVE;
  const inPage = [];
  const native = [];
  for (let i = 0; i < Math.max(3, Math.floor(runs / 2)); ++i) {
    const p = await browser.newPage();
    await p.goto(`${web.fileUrl()}?step=0.001&batch=1`);
    await web.waitForEnd(p);
    inPage.push(await p.evaluate(() => performance.measure('run', 'gudgeon-run-start', 'gudgeon-run-end').duration));
    await p.close();
    if (soft) native.push(nativeSweep(soft, context.scratch));
  }
  console.log('the sweep at 180,000 rows (step 0.001, --batch: the report written and offered):');
  console.log(`  in the page                   ${spread(inPage)}`);
  if (soft) {
    console.log(`  native software path, 1 core  ${spread(native)}`);
    console.log(`  ratio of medians              ${(median(inPage) / median(native)).toFixed(2)}`);
  }

  const url = await web.serve(context);
  const weighed = await browser.newPage();
  await weighed.goto(url + query);
  await web.waitForPlot(weighed);
  // Each file's size as the page received it (a response's body may be gone by the time a
  // response handler asks for it).
  const files = await weighed.evaluate(() => [...performance.getEntriesByType('navigation'),
    ...performance.getEntriesByType('resource')].map((entry) => [entry.name, entry.decodedBodySize]));
  const bytes = files.reduce((sum, [, size]) => sum + size, 0);
  const idle = async (page) => {
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Performance.enable');
    const busy = async () => (await cdp.send('Performance.getMetrics')).metrics
      .find((m) => m.name === 'TaskDuration').value;
    const before = await busy();
    await new Promise((resolve) => setTimeout(resolve, 3000));
    return ((await busy()) - before) * 1000;
  };
  await idle(weighed);  // the first seconds after the picture hold one-off work (tier-up, GC)
  const pageIdle = await idle(weighed);
  const still = await browser.newPage();
  await still.goto(plain);
  await idle(still);
  const plainIdle = await idle(still);
  console.log(`the page's files over HTTP      ${bytes} bytes (${(bytes / 1048576).toFixed(2)} MiB): ` +
              files.map(([name, size]) => `${name.replace(/^.*\//, '').replace(/\?.*$/, '')} ${size}`).join(', '));
  console.log(`main thread busy, 3 s idle      ${pageIdle.toFixed(1)} ms with the plot on view, ` +
              `${plainIdle.toFixed(1)} ms on the plain page`);
});
