// The page's screen: the canvas #screen with the framebuffer's 640x480 pixels, scaled by
// the largest whole number that fits the page (CSS keeps it crisp), and the pointer over
// it as the mouse: positions to the pixel under the pointer, the left, right and middle
// buttons, in the order they happen. Events are kept until the program takes them and
// wake its wait; nothing runs while nothing happens.
var gudgeonScreen = {
  canvas: null,
  context: null,
  events: [],        // [kind, a, b]: 1 moved to (a, b), 2 button a went down (b = 1) or up
  graphics: false,
  buttonsDown: 0,
  firstFrameShown: false,
  runFrameShown: false,  // this run's, for the bench: a second run shows what first calls cost

  attach(canvas) {
    this.canvas = canvas;
    this.context = canvas.getContext('2d', {alpha: false});
    const bits = {0: 1, 2: 2, 1: 4};  // DOM button number to the driver's button bit
    const at = (event) => {
      const box = canvas.getBoundingClientRect();
      const x = Math.floor(((event.clientX - box.left) * canvas.width) / box.width);
      const y = Math.floor(((event.clientY - box.top) * canvas.height) / box.height);
      return [Math.min(Math.max(x, 0), canvas.width - 1),
              Math.min(Math.max(y, 0), canvas.height - 1)];
    };
    const moved = (event) => {
      const [x, y] = at(event);
      const last = this.events[this.events.length - 1];
      if (last && last[0] === 1) {
        last[1] = x;
        last[2] = y;
      } else {
        this.events.push([1, x, y]);
      }
    };
    canvas.addEventListener('mousemove', (event) => {
      if (!this.graphics) return;
      moved(event);
      gudgeonConsole.wake();
    });
    canvas.addEventListener('mousedown', (event) => {
      const bit = bits[event.button];
      if (!this.graphics || bit === undefined) return;
      event.preventDefault();
      moved(event);
      this.buttonsDown |= bit;
      this.events.push([2, bit, 1]);
      gudgeonConsole.wake();
    });
    // A button let go outside the canvas is let go all the same.
    window.addEventListener('mouseup', (event) => {
      const bit = bits[event.button];
      if (!this.graphics || bit === undefined || (this.buttonsDown & bit) === 0) return;
      if (event.target === canvas) moved(event);
      this.buttonsDown &= ~bit;
      this.events.push([2, bit, 0]);
      gudgeonConsole.wake();
    });
    canvas.addEventListener('contextmenu', (event) => event.preventDefault());
    gudgeonConsole.otherInput.push(() => this.events.length > 0);
    window.addEventListener('resize', () => this.fit());
    this.fit();
  },

  // The largest whole scale that fits beside the page's other content, at least 1.
  fit() {
    const room = document.documentElement.clientWidth - 16;
    const scale = Math.max(1, Math.floor(room / this.canvas.width));
    this.canvas.style.width = `${this.canvas.width * scale}px`;
    this.canvas.style.height = `${this.canvas.height * scale}px`;
  },

  reset() {
    this.runFrameShown = false;
    this.events = [];
    this.buttonsDown = 0;
    this.graphics = false;
  },

  setGraphics(on) {
    this.graphics = on;
    if (!on) {
      this.events = [];
      this.buttonsDown = 0;
    }
    this.canvas.classList.toggle('graphics', on);
  },

  setPointerVisible(visible) {
    this.canvas.style.cursor = visible ? 'default' : 'none';
  },

  takePointer(into) {
    const event = this.events.shift();
    if (!event) return 0;
    into[0] = event[1];
    into[1] = event[2];
    return event[0];
  },

  // `rgba` may be a view of the program's memory: the canvas copies it before it returns.
  show(rgba, width, height) {
    this.context.putImageData(new ImageData(rgba, width, height), 0, 0);
    if (!this.firstFrameShown) {
      this.firstFrameShown = true;
      performance.mark('gudgeon-first-frame');
    }
    if (!this.runFrameShown) {
      this.runFrameShown = true;
      performance.mark('gudgeon-run-frame');
    }
  },
};
