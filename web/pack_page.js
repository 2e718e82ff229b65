// node web/pack_page.js SHELL LOADER GLUE WASM OUT_DIR: the page as it is served, three
// files: OUT_DIR/gudgeon.html (SHELL with the two script tags in place of {{{ SCRIPT }}}),
// OUT_DIR/gudgeon.wasm.js (LOADER with WASM inside it in base64) and OUT_DIR/gudgeon.js (the
// runtime, GLUE). The browser reads the two scripts side by side and runs them in order, so
// the module compiles while the runtime is parsed and run. Each file is written whole or not
// at all.
'use strict';
const fs = require('fs');
const path = require('path');

function writeWhole(name, text) {
  const temporary = path.join(path.dirname(name), `.${path.basename(name)}.tmp`);
  fs.writeFileSync(temporary, text);
  fs.renameSync(temporary, name);
}

function replaceOnce(text, from, to, what) {
  if (text.split(from).length !== 2) throw new Error(`${what}: expected ${JSON.stringify(from)} once`);
  return text.replace(from, () => to);
}

const [shell, loader, glue, wasm, outDir] = process.argv.slice(2);
if (!outDir) {
  console.error('usage: node pack_page.js SHELL LOADER GLUE WASM OUT_DIR');
  process.exit(2);
}
const packed = fs.readFileSync(wasm).toString('base64');
writeWhole(path.join(outDir, 'gudgeon.wasm.js'),
           replaceOnce(fs.readFileSync(loader, 'utf8'), '@GUDGEON_WASM@', packed, loader));
// The runtime's file system makes its error type's prototype with `new Error`, whose stack
// capture costs the first frame some 4 ms (under a debugger, as in the tests and figures,
// V8 then reads the source positions of the whole script). A plain object with Error's
// prototype serves the same: its errors are still Errors and carry no stack of their own.
writeWhole(path.join(outDir, 'gudgeon.js'),
           replaceOnce(fs.readFileSync(glue, 'utf8'), 'FS.ErrnoError.prototype=new Error;',
                       'FS.ErrnoError.prototype=Object.create(Error.prototype);', glue));
writeWhole(path.join(outDir, 'gudgeon.html'),
           replaceOnce(fs.readFileSync(shell, 'utf8'), '{{{ SCRIPT }}}',
                       '<script src="gudgeon.wasm.js"></script>\n<script src="gudgeon.js"></script>', shell));
