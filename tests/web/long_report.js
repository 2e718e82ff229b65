// A report of 1,800,001 rows: its progress line shows in #console while it is written, as
// on a terminal, and is gone before the closing line; the page answers meanwhile (a script
// evaluated in it returns while the run goes on); the report offered is the native
// program's, compared by SHA-256 (52 MB).
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const web = require('./lib');

web.main(async (context) => {
  const browser = await web.launch(context);
  const page = await web.openPage(browser, `${web.fileUrl()}?step=0.0001&batch=1`);
  // Polled by timer, so it runs whenever the page has its thread, here between blocks.
  await page.waitForFunction(() => document.body.dataset.state === 'running' &&
    /gudgeon: writing TOLM\.OUT \d+%$/.test(document.getElementById('console').textContent),
    null, { polling: 10 });
  await web.waitForEnd(page);
  web.expectEqual(await web.consoleText(page), '\nYour data is on: TOLM.OUT\n', 'the console after the run');
  const digest = await page.evaluate(async () => {
    const link = document.querySelector('#files a[download="TOLM.OUT"]');
    const bytes = await (await fetch(link.href)).arrayBuffer();
    return Array.from(new Uint8Array(await crypto.subtle.digest('SHA-256', bytes)),
                      (b) => b.toString(16).padStart(2, '0')).join('');
  });
  const dir = path.join(context.scratch, 'native');
  web.runNative(['--step=0.0001', '--batch'], { dir });
  const expected = crypto.createHash('sha256').update(fs.readFileSync(path.join(dir, 'TOLM.OUT'))).digest('hex');
  web.expectEqual(digest, expected, 'the SHA-256 of TOLM.OUT');
});
