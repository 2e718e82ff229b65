// The page's terminal. #console holds what a terminal would show: the program's output
// and error as written (a carriage return goes back to the start of the line, so the
// progress line overwrites itself), and during the dialogue the line being typed, echoed as
// a terminal in canonical mode echoes it (Backspace takes back a character, Esc shows as
// ^[). Whole lines go to the program when Enter ends them; in the graphics phase each key
// goes to it alone, unechoed. Nothing here ever polls: a wait is a promise that the next
// event resolves.
var gudgeonConsole = {
  element: null,
  lines: [''],      // the text on the "screen", a line each
  column: 0,        // where the next character lands in the last line
  editing: '',      // the line being typed, not yet given to the program
  typed: [],        // bytes of whole lines given but not yet read
  keys: [],         // keys of the graphics phase not yet read
  keyMode: false,
  accepting: false, // between the start of a run and its end
  waiter: null,
  otherInput: [],   // more sources of input to wait for (the screen's pointer): () => bool
  decoder: new TextDecoder(),
  encoder: new TextEncoder(),

  attach(element) {
    this.element = element;
    document.addEventListener('keydown', (event) => this.onKey(event));
  },

  reset() {
    this.lines = [''];
    this.column = 0;
    this.editing = '';
    this.typed = [];
    this.keys = [];
    this.keyMode = false;
    this.accepting = true;
    this.render();
  },

  finish() {
    this.accepting = false;
    this.editing = '';
    this.render();
  },

  write(bytes) {
    this.put(this.decoder.decode(bytes, {stream: true}));
    this.render();
  },

  put(text) {
    for (const ch of text) {
      if (ch === '\n') {
        this.lines.push('');
        this.column = 0;
      } else if (ch === '\r') {
        this.column = 0;
      } else if (ch === '\b') {
        this.column = Math.max(0, this.column - 1);
      } else if (ch === '\x07') {
        // The bell: heard on a terminal, nothing to see.
      } else {
        const line = [...this.lines[this.lines.length - 1]];
        while (line.length < this.column) line.push(' ');
        line[this.column] = ch;
        this.column += 1;
        this.lines[this.lines.length - 1] = line.join('');
      }
    }
  },

  // As a terminal shows it: a line made blank again (an erased progress line) has no text.
  text() {
    const last = this.lines.length - 1;
    const shown = this.lines.map((line, i) => (i < last && line.trim() === '' ? '' : line));
    const echo = this.editing.replaceAll('\x1b', '^[');
    const line = [...shown[last]];
    shown[last] = line.slice(0, this.column).join('') + echo;
    return shown.join('\n');
  },

  render() {
    if (!this.element) return;
    this.element.textContent = this.text();
    this.element.classList.toggle('reading', this.accepting && !this.keyMode);
  },

  setKeyMode(on) {
    this.keyMode = on;
    this.render();
  },

  onKey(event) {
    if (!this.accepting || event.ctrlKey || event.metaKey || event.altKey) return;
    const single = [...event.key].length === 1;
    if (this.keyMode) {
      const named = {Escape: 27, Enter: 13, Backspace: 8, Tab: 9};
      const modifiers = ['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'CapsLock', 'NumLock'];
      if (modifiers.includes(event.key)) return;
      let code = named[event.key];
      if (code === undefined) {
        // Arrows, function keys and the like are keys that are not one character.
        const point = single ? event.key.codePointAt(0) : 0;
        code = point < 256 ? point : 0;
      }
      event.preventDefault();
      this.keys.push(code);
      this.wake();
      return;
    }
    if (event.key === 'Enter') {
      const line = this.editing + '\n';
      this.editing = '';
      this.put(line.replaceAll('\x1b', '^['));
      this.typed.push(...this.encoder.encode(line));
      this.wake();
    } else if (event.key === 'Backspace') {
      this.editing = [...this.editing].slice(0, -1).join('');
    } else if (event.key === 'Escape') {
      this.editing += '\x1b';
    } else if (single) {
      this.editing += event.key;
    } else {
      return;
    }
    event.preventDefault();
    this.render();
  },

  // Up to room.length bytes of the lines typed, once there are some.
  async readTyped(room) {
    while (this.typed.length === 0) await this.nextEvent(-1);
    const count = Math.min(room.length, this.typed.length);
    room.set(this.typed.splice(0, count));
    return count;
  },

  takeKey() {
    return this.keys.length > 0 ? this.keys.shift() : -1;
  },

  pending() {
    return this.keys.length > 0 || this.otherInput.some((waiting) => waiting());
  },

  async waitForInput(timeoutMs) {
    if (timeoutMs !== 0 && !this.pending()) await this.nextEvent(timeoutMs);
  },

  nextEvent(timeoutMs) {
    return new Promise((resolve) => {
      this.waiter = resolve;
      if (timeoutMs > 0) setTimeout(() => this.wake(), timeoutMs);
    });
  },

  wake() {
    const waiter = this.waiter;
    this.waiter = null;
    if (waiter) waiter();
  },
};
