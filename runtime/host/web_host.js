// The page's side of the browser host (web_host.cpp): the canvas's events queued for the
// program to read when it pumps, the dialog for message boxes, the frame wait, the pointer lock
// and downloads. The page supplies the elements: #canvas, and #dialog with #dialog-title,
// #dialog-text and #dialog-buttons.
mergeInto(LibraryManager.library, {
  $EmberWeb: {
    events: [],
    started: false,
    capture: false,
    // KeyboardEvent.code to the USB HID usage (the physical key), as SDL's scancodes are.
    scancodes: null,
    scancodeTable: function() {
      var t = {};
      var letters = 'ABCDEFGHIJKLMNOPQRSTUVWXYZ';
      for (var i = 0; i < 26; i++) t['Key' + letters[i]] = 4 + i;
      for (var d = 1; d <= 9; d++) { t['Digit' + d] = 29 + d; t['Numpad' + d] = 88 + d; }
      t.Digit0 = 39; t.Numpad0 = 98;
      for (var f = 1; f <= 12; f++) t['F' + f] = 57 + f;
      var named = {
        Enter: 40, Escape: 41, Backspace: 42, Tab: 43, Space: 44, Minus: 45, Equal: 46,
        BracketLeft: 47, BracketRight: 48, Backslash: 49, Semicolon: 51, Quote: 52,
        Backquote: 53, Comma: 54, Period: 55, Slash: 56, CapsLock: 57, PrintScreen: 70,
        ScrollLock: 71, Pause: 72, Insert: 73, Home: 74, PageUp: 75, Delete: 76, End: 77,
        PageDown: 78, ArrowRight: 79, ArrowLeft: 80, ArrowDown: 81, ArrowUp: 82, NumLock: 83,
        NumpadDivide: 84, NumpadMultiply: 85, NumpadSubtract: 86, NumpadAdd: 87,
        NumpadEnter: 88, NumpadDecimal: 99, IntlBackslash: 100, ContextMenu: 101,
        ControlLeft: 224, ShiftLeft: 225, AltLeft: 226, MetaLeft: 227, ControlRight: 228,
        ShiftRight: 229, AltRight: 230, MetaRight: 231
      };
      for (var k in named) t[k] = named[k];
      return t;
    },
    // [type, scancode, repeat, dx, dy, x, y, button], the types in host.h's EventType order.
    push: function(type, scancode, repeat, dx, dy, x, y, button) {
      // A program that stops reading must not make the page grow without end.
      if (EmberWeb.events.length >= 4096) EmberWeb.events.shift();
      EmberWeb.events.push([type, scancode, repeat, dx, dy, x, y, button]);
    },
    dialogOpen: function() {
      var dialog = document.getElementById('dialog');
      return dialog && !dialog.hidden;
    },
    canvasPoint: function(canvas, e) {
      var r = canvas.getBoundingClientRect();
      var sx = r.width > 0 ? canvas.width / r.width : 1;
      var sy = r.height > 0 ? canvas.height / r.height : 1;
      return [Math.floor((e.clientX - r.left) * sx), Math.floor((e.clientY - r.top) * sy)];
    },
    lockPointer: function(canvas) {
      if (document.pointerLockElement === canvas || !canvas.requestPointerLock) return;
      try {
        var asked = canvas.requestPointerLock();
        if (asked && asked.catch) asked.catch(function() {});
      } catch (e) {
      }
    },
  },

  ember_web_start__deps: ['$EmberWeb'],
  ember_web_start: function(width, height) {
    if (EmberWeb.started) return;
    EmberWeb.started = true;
    EmberWeb.scancodes = EmberWeb.scancodeTable();
    var canvas = Module['canvas'];
    canvas.width = width;
    canvas.height = height;
    var key = function(down) {
      return function(e) {
        if (EmberWeb.dialogOpen()) return;
        var code = EmberWeb.scancodes[e.code];
        if (code === undefined) return;
        // The page must not scroll or act on the program's keys.
        e.preventDefault();
        EmberWeb.push(down ? 0 : 1, code, e.repeat ? 1 : 0, 0, 0, 0, 0, 0);
      };
    };
    window.addEventListener('keydown', key(true), true);
    window.addEventListener('keyup', key(false), true);
    canvas.addEventListener('mousemove', function(e) {
      var p = EmberWeb.canvasPoint(canvas, e);
      EmberWeb.push(2, 0, 0, e.movementX | 0, e.movementY | 0, p[0], p[1], 0);
    });
    // The browser numbers the middle button 1 and the right one 2.
    var buttons = [0, 2, 1, 3];
    var button = function(down) {
      return function(e) {
        if (e.button > 3) return;
        e.preventDefault();
        // A pointer lock needs a user's gesture: one asked for earlier is taken at the click.
        if (down && EmberWeb.capture) EmberWeb.lockPointer(canvas);
        var p = EmberWeb.canvasPoint(canvas, e);
        EmberWeb.push(down ? 3 : 4, 0, 0, 0, 0, p[0], p[1], buttons[e.button]);
      };
    };
    canvas.addEventListener('mousedown', button(true));
    window.addEventListener('mouseup', button(false));
    canvas.addEventListener('contextmenu', function(e) { e.preventDefault(); });
    window.addEventListener('blur', function() { EmberWeb.push(8, 0, 0, 0, 0, 0, 0, 0); });
    window.addEventListener('focus', function() { EmberWeb.push(7, 0, 0, 0, 0, 0, 0, 0); });
    // Leaving the page is closing the window.
    window.addEventListener('pagehide', function() { EmberWeb.push(5, 0, 0, 0, 0, 0, 0, 0); });
  },

  ember_web_next_event__deps: ['$EmberWeb'],
  ember_web_next_event: function(fields) {
    var e = EmberWeb.events.shift();
    if (!e) return 0;
    for (var i = 0; i < 8; i++) HEAP32[(fields >> 2) + i] = e[i];
    return 1;
  },

  ember_web_message_box__deps: ['$EmberWeb'],
  ember_web_message_box: function(title, text, yesNo, error) {
    return Asyncify.handleSleep(function(wakeUp) {
      var dialog = document.getElementById('dialog');
      if (!dialog) {
        wakeUp(-1);
        return;
      }
      document.getElementById('dialog-title').textContent = UTF8ToString(title);
      document.getElementById('dialog-text').textContent = UTF8ToString(text);
      dialog.classList.toggle('error', !!error);
      var row = document.getElementById('dialog-buttons');
      row.textContent = '';
      var labels = yesNo ? ['Yes', 'No'] : ['OK'];
      var done = function(index) {
        window.removeEventListener('keydown', onKey, true);
        dialog.hidden = true;
        wakeUp(index);
      };
      // Return picks the first button, Escape the last, as the desktop's boxes do.
      var onKey = function(e) {
        if (e.key === 'Enter') done(0);
        else if (e.key === 'Escape') done(labels.length - 1);
        else return;
        e.preventDefault();
        e.stopPropagation();
      };
      labels.forEach(function(label, index) {
        var b = document.createElement('button');
        b.textContent = label;
        b.addEventListener('click', function() { done(index); });
        row.appendChild(b);
      });
      window.addEventListener('keydown', onKey, true);
      dialog.hidden = false;
      row.firstChild.focus();
    });
  },

  ember_web_wait_frame: function() {
    if (Module['onFrame']) Module['onFrame']();
    return Asyncify.handleSleep(function(wakeUp) {
      requestAnimationFrame(function() { wakeUp(); });
    });
  },

  ember_web_set_canvas_size: function(width, height) {
    var canvas = Module['canvas'];
    if (canvas.width !== width) canvas.width = width;
    if (canvas.height !== height) canvas.height = height;
  },

  ember_web_show_canvas: function(visible) {
    Module['canvas'].style.visibility = visible ? 'visible' : 'hidden';
  },

  ember_web_capture_pointer__deps: ['$EmberWeb'],
  ember_web_capture_pointer: function(captured) {
    EmberWeb.capture = !!captured;
    var canvas = Module['canvas'];
    if (captured) {
      canvas.focus();
      EmberWeb.lockPointer(canvas);
    } else if (document.pointerLockElement === canvas) {
      document.exitPointerLock();
    }
  },

  ember_web_cursor_visible: function(visible) {
    Module['canvas'].style.cursor = visible ? '' : 'none';
  },

  ember_web_offer_file: function(path) {
    var name = UTF8ToString(path);
    var bytes;
    try {
      bytes = FS.readFile(name);
    } catch (e) {
      return;
    }
    var link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
    link.download = name.substring(name.lastIndexOf('/') + 1);
    document.body.appendChild(link);
    link.click();
    link.remove();
    if (Module['onFileSaved']) Module['onFileSaved'](link.download, bytes.length);
    setTimeout(function() { URL.revokeObjectURL(link.href); }, 60000);
  },

  ember_web_shutdown__deps: ['$EmberWeb'],
  ember_web_shutdown: function() {
    EmberWeb.capture = false;
    if (document.pointerLockElement) document.exitPointerLock();
    if (Module['canvas']) Module['canvas'].style.cursor = '';
  },
});
