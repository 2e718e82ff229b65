// Reports of many parameter sets, by batch queries, against the native program's: the same
// TOLM.OUT bytes and the same console text (the sweep's DOMAIN lines and the closing line).
// GUDGEON_SAME_TRIG=1 once both builds take sine and cosine from the program itself; until
// then a report may differ by the libm's last bit alone, which is checked and listed.
//   reports.js reference            the reference sets of tests/fixtures/reports/cases.txt
//   reports.js made-up FIRST COUNT  sets FIRST to FIRST + COUNT - 1 of a seeded series
'use strict';
const fs = require('fs');
const path = require('path');
const web = require('./lib');

function referenceSets() {
  const file = path.join(__dirname, '..', 'fixtures', 'reports', 'cases.txt');
  return fs.readFileSync(file, 'utf8').split('\n')
    .filter((line) => line.trim() !== '' && !line.startsWith('#'))
    .map((line) => line.trim().split(/\s+/).slice(1));
}

// Lengths of every magnitude and either sign, a short rod a third of the time, steps from
// a hundredth of a degree to past 180, with up to seven digits: as tests/e2e/same_reports.sh.
function madeUpSets(first, count) {
  let state = 20261225;
  const random = () => {
    state = (state + 0x6d2b79f5) | 0;
    let t = Math.imul(state ^ (state >>> 15), 1 | state);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const sets = [];
  for (let i = 0; i < first + count; ++i) {
    const e = random() < 0.8 ? Math.floor(random() * 9) - 4 : Math.floor(random() * 600) - 300;
    let rod = (0.1 + random() * 9.9) * 10 ** e;
    let radius = random() < 0.33 ? rod * (1 + random() * 3) : rod * random() * 0.9;
    if (random() < 0.1) rod = -rod;
    if (random() < 0.1) radius = -radius;
    const step = random() < 0.9 ? 0.01 + random() * 45 : 180 * random() + 100;
    if (i >= first) sets.push([rod, radius, step].map((v) => v.toPrecision(7).replace(/\.?0+(e|$)/, '$1')));
  }
  return sets;
}

web.main(async (context) => {
  const [part, first, count] = process.argv.slice(2);
  const sets = part === 'reference' ? referenceSets() : madeUpSets(Number(first), Number(count));
  if (sets.length === 0) throw new Error('no parameter sets');
  const browser = await web.launch(context);
  const page = await browser.newPage();
  const differences = [];
  // Until the program has sine and cosine of its own, the page's (musl's) and the native
  // libm's may differ in the last bit, and some rows print differently by that alone.
  const strict = process.env.GUDGEON_SAME_TRIG === '1';
  const lastBit = [];
  for (const [rod, radius, step] of sets) {
    const query = new URLSearchParams({ rod, radius, step, batch: '1' });
    await page.goto(`${web.fileUrl()}?${query}`);
    await web.waitForEnd(page);
    const report = Buffer.from(await page.evaluate(async () => {
      const link = document.querySelector('#files a[download="TOLM.OUT"]');
      const bytes = new Uint8Array(await (await fetch(link.href)).arrayBuffer());
      return Array.from(bytes, (b) => String.fromCharCode(b)).join('');
    }), 'latin1');
    const dir = path.join(context.scratch, 'native');
    const native = web.runNative([`--rod=${rod}`, `--radius=${radius}`, `--step=${step}`, '--batch'], { dir });
    const what = `L=${rod} r=${radius} step=${step}`;
    const expected = fs.readFileSync(path.join(dir, 'TOLM.OUT'));
    if (Buffer.compare(report, expected) !== 0) {
      if (!strict && web.closeReport(report.toString('latin1'), expected.toString('latin1')))
        lastBit.push(what);
      else
        differences.push(`${what}: TOLM.OUT differs`);
    }
    if ((await web.consoleText(page)) !== web.asTerminalShows(native.stderr + native.stdout))
      differences.push(`${what}: the console differs`);
  }
  console.log(`${sets.length} parameter sets, ${differences.length} differences`);
  if (lastBit.length > 0)
    console.log(`differing only in the last bit of the libm's sine or cosine:\n  ${lastBit.join('\n  ')}`);
  if (differences.length > 0) throw new Error(differences.join('\n'));
});
