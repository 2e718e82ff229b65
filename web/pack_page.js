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
let runtime = replaceOnce(fs.readFileSync(glue, 'utf8'), 'FS.ErrnoError.prototype=new Error;',
                          'FS.ErrnoError.prototype=Object.create(Error.prototype);', glue);
// Before it makes a name, the file system looks the name up and takes the miss as a thrown
// error: nineteen throws before the first frame (its own folders and devices, then the
// report), each of which captures a stack trace when a debugger or driver listens, as in the
// tests and figures (some 4 ms in all). In memory a name that exists is in the name table,
// so there the look-up is a walk of its chain; other file systems still ask their own.
runtime = replaceOnce(
  runtime,
  'mayCreate:(dir,name)=>{try{var node=FS.lookupNode(dir,name);return 20}catch(e){}return FS.nodePermissions(dir,"wx")}',
  'mayCreate:(dir,name)=>{if(dir.node_ops.lookup===MEMFS.node_ops.lookup&&!FS.mayLookup(dir)){' +
    'for(var node=FS.nameTable[FS.hashName(dir.id,name)];node;node=node.name_next){' +
    'if(node.parent.id===dir.id&&node.name===name)return 20}return FS.nodePermissions(dir,"wx")}' +
    'try{var node=FS.lookupNode(dir,name);return 20}catch(e){}return FS.nodePermissions(dir,"wx")}',
  glue);
writeWhole(path.join(outDir, 'gudgeon.js'), runtime);
writeWhole(path.join(outDir, 'gudgeon.html'),
           replaceOnce(fs.readFileSync(shell, 'utf8'), '{{{ SCRIPT }}}',
                       '<script src="gudgeon.wasm.js"></script>\n<script src="gudgeon.js"></script>', shell));
