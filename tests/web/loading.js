// How the page starts, from file:// and from a static server, in a browser with and without
// Uint8Array.fromBase64 (the module's bytes then come through a data: URL): the first frame
// it marks already holds the whole plot, the native program's PNG pixel for pixel; it asks
// for nothing but its own files, which weigh at most 1 MiB together; and nothing fails. Its file
// system, edited for a faster start, still refuses to make a name that exists.
'use strict';
const fs = require('fs');
const path = require('path');
const web = require('./lib');

// In the page, before its scripts: the canvas as it is at the moment the first frame is
// marked, kept as RGB bytes in latin1 for the test to read.
function watchFirstFrame(withoutFromBase64) {
  if (withoutFromBase64) delete Uint8Array.fromBase64;
  const mark = performance.mark.bind(performance);
  performance.mark = (name, ...rest) => {
    if (name === 'gudgeon-first-frame' && window.firstFrame === undefined) {
      const canvas = document.getElementById('screen');
      const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      let text = '';
      for (let i = 0; i < data.length; i += 4)
        text += String.fromCharCode(data[i], data[i + 1], data[i + 2]);
      window.firstFrame = text;
    }
    return mark(name, ...rest);
  };
}

web.main(async (context) => {
  const browser = await web.launch(context);
  const query = '?rod=3&radius=1&step=2';
  const dir = path.join(context.scratch, 'native');
  web.runNative(['--rod=3', '--radius=1', '--step=2', '--batch', '--png=plot.png'], { dir });
  const expected = web.decodePng(fs.readFileSync(path.join(dir, 'plot.png'))).rgb;
  const served = await web.serve(context);
  const cases = [
    ['file://', web.fileUrl(), false],
    ['file://, no Uint8Array.fromBase64', web.fileUrl(), true],
    ['a static server', served, false],
    ['a static server, no Uint8Array.fromBase64', served, true],
  ];
  for (const [where, url, withoutFromBase64] of cases) {
    const page = await web.openPage(browser, url + query, { init: watchFirstFrame, arg: withoutFromBase64 });
    await web.waitForPlot(page);
    const first = Buffer.from(await page.evaluate(() => window.firstFrame), 'latin1');
    web.expectSameScreen(first, expected, `${where}: the canvas when the first frame is marked`);
    await page.keyboard.press('Escape');
    await web.waitForEnd(page);
    web.expectEqual(page.foreign().join('\n'), '', `${where}: requests for other files`);
    web.expectEqual(page.errors.join('\n'), '', `${where}: page errors`);
    // Served, each file's size is known to the page (from disk it is not).
    const bytes = await page.evaluate(() => [...performance.getEntriesByType('navigation'),
      ...performance.getEntriesByType('resource')].reduce((sum, entry) => sum + entry.decodedBodySize, 0));
    if (!url.startsWith('file:') && (bytes === 0 || bytes > 1048576))
      throw new Error(`${where}: the page's files weigh ${bytes} bytes, not 1 to 1048576`);
    await page.close();
  }

  // The file system as the page's build edits it still tells a name that exists from one that
  // does not, in a folder of its own, a folder made here and a device folder, for each call
  // that makes a name (20 is EEXIST).
  const page = await web.openPage(browser, web.fileUrl() + query);
  await web.waitForPlot(page);
  const made = await page.evaluate(() => [
    ['mkdir', () => FS.mkdir('/tmp/twice')],
    ['mkdir again', () => FS.mkdir('/tmp/twice')],
    ['a file in it', () => FS.writeFile('/tmp/twice/once', 'a')],
    ['the same file, exclusively', () => FS.open('/tmp/twice/once', 64 | 128 | 1)],  // O_CREAT, O_EXCL, O_WRONLY
    ['a link over the file', () => FS.symlink('/tmp', '/tmp/twice/once')],
    ['a folder over the file', () => FS.mkdir('/tmp/twice/once')],
    ['a folder over a device', () => FS.mkdir('/dev/null')],
    ['a new device name', () => FS.writeFile('/dev/fresh', 'b')],
  ].map(([what, make]) => {
    try {
      make();
      return `${what}: made`;
    } catch (error) {
      return `${what}: ${error.errno}`;
    }
  }).join('\n'));
  web.expectEqual(made, ['mkdir: made', 'mkdir again: 20', 'a file in it: made',
                         'the same file, exclusively: 20', 'a link over the file: 20',
                         'a folder over the file: 20', 'a folder over a device: 20',
                         'a new device name: made'].join('\n'), 'names made in the file system');
  await page.close();
});
