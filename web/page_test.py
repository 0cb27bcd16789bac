#!/usr/bin/python3
"""The page's test: the whole run in headless Chromium, as a person would make it.

Serves the built page on 127.0.0.1, opens it in headless Chromium (software WebGL 2), answers
the start question, waits through the logo, presses Space, and reads back demo frames: the
flame burns over the background (bright pixels that move where the flame is) under the
frame-rate line. S offers a screenshot as a download, Escape ends the run with status 0.
A second run with a damaged effect file shows the compiler's message in the page's dialog.
Prints the page's sizes and times. Usage: page_test.py PAGE_FOLDER [CAPTURE_FOLDER]
With a capture folder, the whole page is kept there as seen at the logo, in the menu and in
the demo (web-logo.png, web-menu.png, web-demo.png)."""
import base64
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import urllib.request
import zlib

import websocket

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import serve  # noqa: E402

failures = []
checks = [0]


def check(condition, what):
    checks[0] += 1
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)
    return condition


def decode_png(data):
    """Pixels of an 8-bit RGB or RGBA PNG (what Chromium writes) as rows of (r, g, b)."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, idat, width, height, channels = 8, b"", 0, 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour in (2, 6) and body[12] == 0
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return rows


def brightness(pixel):
    return sum(pixel) / 3


class Page:
    """One headless Chromium with one page, driven over the DevTools protocol."""

    def __init__(self, profile):
        self.browser = subprocess.Popen(
            ["chromium", "--headless=new", "--no-sandbox", "--use-angle=swiftshader",
             "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist", "--no-first-run",
             "--no-default-browser-check", "--disable-background-timer-throttling",
             "--disable-renderer-backgrounding", "--disable-backgrounding-occluded-windows",
             "--window-size=1200,1000", "--remote-debugging-port=0",
             "--user-data-dir=" + profile, "about:blank"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        port_file = os.path.join(profile, "DevToolsActivePort")
        deadline = time.time() + 30
        while not os.path.exists(port_file) or os.path.getsize(port_file) == 0:
            if time.time() > deadline or self.browser.poll() is not None:
                raise RuntimeError("Chromium did not start")
            time.sleep(0.1)
        port = int(open(port_file).read().split()[0])
        targets = json.load(urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list"))
        url = next(t["webSocketDebuggerUrl"] for t in targets if t["type"] == "page")
        self.socket = websocket.create_connection(url, timeout=120, suppress_origin=True)
        self.next_id = 0
        self.events = []

    def close(self):
        try:
            self.socket.close()
        finally:
            self.browser.terminate()
            try:
                self.browser.wait(10)
            except subprocess.TimeoutExpired:
                self.browser.kill()

    def call(self, method, **params):
        self.next_id += 1
        self.socket.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get("id") == self.next_id:
                if "error" in message:
                    raise RuntimeError(f"{method}: {message['error']}")
                return message.get("result", {})
            self.events.append(message)

    def js(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True)
        return result.get("result", {}).get("value")

    def wait_for(self, expression, seconds):
        deadline = time.time() + seconds
        while time.time() < deadline:
            value = self.js(expression)
            if value:
                return value
            time.sleep(0.05)
        return None

    def key(self, code, key, virtual):
        for kind in ("keyDown", "keyUp"):
            self.call("Input.dispatchKeyEvent", type=kind, code=code, key=key,
                      windowsVirtualKeyCode=virtual)
            time.sleep(0.05)

    def click(self, selector):
        box = self.js("(function(){var r=document.querySelector('%s')"
                      ".getBoundingClientRect();return [r.x+r.width/2,r.y+r.height/2];})()"
                      % selector)
        for kind in ("mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent", type=kind, x=box[0], y=box[1], button="left",
                      clickCount=1)

    def keep_view(self, folder, name):
        """The page as a person sees it, kept as a PNG file when a capture folder is given."""
        if not folder:
            return
        shot = self.call("Page.captureScreenshot", format="png")
        with open(os.path.join(folder, name), "wb") as out:
            out.write(base64.b64decode(shot["data"]))

    def canvas_pixels(self):
        box = self.js("(function(){var r=document.getElementById('canvas')"
                      ".getBoundingClientRect();return [r.x,r.y,r.width,r.height];})()")
        shot = self.call("Page.captureScreenshot", format="png",
                         clip={"x": box[0], "y": box[1], "width": box[2], "height": box[3],
                               "scale": 1})
        return decode_png(base64.b64decode(shot["data"]))


def run_demo(page, address, downloads, capture):
    page.call("Browser.setDownloadBehavior", behavior="allow", downloadPath=downloads)
    start = time.time()
    page.call("Page.navigate", url=address)
    check(page.wait_for("!document.getElementById('dialog').hidden", 60),
          "the page asks the start question in its dialog")
    question = page.js("document.getElementById('dialog-text').textContent")
    check("schermo" in (question or ""), f"the question reads as the program's: {question!r}")
    check(page.js("document.querySelectorAll('#dialog-buttons button').length") == 2,
          "the question has its two buttons")
    asked = time.time()
    page.click("#dialog-buttons button:nth-child(2)")
    check(page.wait_for("window.ember.frames > 0", 60), "the logo is drawn")
    first_frame = time.time()
    logo = page.canvas_pixels()
    lit = sum(1 for row in logo[::8] for p in row[::8] if brightness(p) > 40)
    check(lit > 100, f"the logo frame shows a picture ({lit} lit probes)")
    page.keep_view(capture, "web-logo.png")
    # The menu follows two seconds of logo; Space starts without a click.
    time.sleep(3)
    page.keep_view(capture, "web-menu.png")
    page.key("Space", " ", 32)
    # Loading lasts five seconds, the scene load inside them.
    check(page.wait_for("window.ember.output.some(function(l){return /FPS|demo/.test(l)}) || "
                        "window.ember.frames > 0", 1), "the program runs on after the menu")
    time.sleep(8)
    frames = []
    for _ in range(2):
        frames.append(page.canvas_pixels())
        time.sleep(0.5)
    page.keep_view(capture, "web-demo.png")
    a, b = frames
    height, width = len(a), len(a[0])
    # The flame: bright pixels in the middle of the picture, which move from frame to frame.
    middle = [(x, y) for y in range(height // 6, height * 5 // 6, 4)
              for x in range(width // 4, width * 3 // 4, 4)]
    bright = sum(1 for x, y in middle if max(a[y][x]) > 200)
    moved = sum(1 for x, y in middle if abs(brightness(a[y][x]) - brightness(b[y][x])) > 20)
    check(bright > 50, f"the flame burns in the middle of the picture ({bright} bright probes)")
    check(moved > 20, f"the flame moves ({moved} probes changed in half a second)")
    background = sum(1 for y in range(0, height, 16) for x in range(0, width, 16)
                     if brightness(a[y][x]) > 8)
    check(background > 200, f"the background picture is drawn ({background} lit probes)")
    # "FPS: ..." in white from pixel (2, 1): white text pixels in its box.
    text = sum(1 for y in range(1, 24) for x in range(2, 160) if min(a[y][x]) > 200)
    check(text > 30, f"the frame-rate line is printed at the top left ({text} white pixels)")
    second = page.js("window.ember.frames")
    time.sleep(2)
    rate = (page.js("window.ember.frames") - second) / 2
    load_ms = page.js("window.ember.longestPauseMs") or 0
    page.key("KeyS", "s", 83)
    check(page.wait_for("window.ember.files.length > 0", 10), "S offers a screenshot")
    saved = os.path.join(downloads, "screenshot00.bmp")
    deadline = time.time() + 10
    while not os.path.exists(saved) and time.time() < deadline:
        time.sleep(0.1)
    check(os.path.exists(saved) and open(saved, "rb").read(2) == b"BM",
          "the screenshot downloads as a BMP file")
    page.key("Escape", "Escape", 27)
    status = page.wait_for("window.ember.exitStatus !== null && String(window.ember.exitStatus)",
                           10)
    check(status == "0", f"Escape ends the run with status 0 (status {status})")
    return {"to_question_s": asked - start, "to_logo_s": first_frame - asked,
            "frames_per_s": rate, "load_s": load_ms / 1000}


def effect_range(folder):
    """Where the effect file lies in the page's data package, as its loader reads it."""
    script = open(os.path.join(folder, "emberlab.js"), encoding="utf-8").read()
    found = re.search(r'"filename":\s*"[^"]*\.fx",\s*"start":\s*(\d+),\s*"end":\s*(\d+)', script)
    return (int(found.group(1)), int(found.group(2))) if found else (0, 0)


def run_broken_effect(page, address, folder):
    """The effect file damaged in the data as served: the compiler's message in the page."""
    start, end = effect_range(folder)
    page.call("Fetch.enable", patterns=[{"urlPattern": "*emberlab.data*",
                                          "requestStage": "Response"}])
    page.call("Page.navigate", url=address)
    deadline = time.time() + 60
    damaged = False
    while not damaged and time.time() < deadline:
        message = json.loads(page.socket.recv())
        if message.get("method") != "Fetch.requestPaused":
            continue
        request = message["params"]["requestId"]
        body = page.call("Fetch.getResponseBody", requestId=request)
        data = base64.b64decode(body["body"]) if body["base64Encoded"] else body["body"].encode()
        at = data.find(b"return", start, end)
        damaged = at >= 0
        # Same length, so that the package's offsets stay right: a shader's first return
        # misspelt, which no compiler takes.
        data = data[:at] + b"returm" + data[at + 6:] if damaged else data
        page.call("Fetch.fulfillRequest", requestId=request, responseCode=200,
                  responseHeaders=[{"name": "Content-Type", "value": "application/octet-stream"}],
                  body=base64.b64encode(data).decode())
    check(damaged, "the effect file was damaged in the served data")
    page.wait_for("!document.getElementById('dialog').hidden", 60)
    page.click("#dialog-buttons button:nth-child(2)")
    page.wait_for("window.ember.frames > 0", 60)
    time.sleep(3)
    page.key("Space", " ", 32)
    shown = page.wait_for("!document.getElementById('dialog').hidden && "
                          "document.getElementById('dialog-title').textContent", 30)
    check(shown == "Fx Creation Error", f"a failing effect shows its box in the page ({shown!r})")
    text = page.js("document.getElementById('dialog-text').textContent") or ""
    check("Flame_OK.fx" in text and "error" in text.lower(),
          f"the box holds the compiler's message: {text[:200]!r}")
    page.click("#dialog-buttons button")


def main():
    folder = os.path.abspath(sys.argv[1])
    capture = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else None
    sizes = {name: os.path.getsize(os.path.join(folder, name))
             for name in ("emberlab.wasm", "emberlab.js", "emberlab.data")}
    server = serve.start(folder)
    address = f"http://127.0.0.1:{server.server_address[1]}/index.html"
    work = tempfile.mkdtemp(prefix="emberlab-page-")
    try:
        page = Page(os.path.join(work, "profile"))
        try:
            page.call("Page.enable")
            page.call("Runtime.enable")
            figures = run_demo(page, address, os.path.join(work, "downloads"), capture)
        finally:
            page.close()
        page = Page(os.path.join(work, "profile2"))
        try:
            page.call("Page.enable")
            run_broken_effect(page, address, folder)
        finally:
            page.close()
    finally:
        server.shutdown()
        shutil.rmtree(work, ignore_errors=True)
    print("page: wasm %.1f MiB, JavaScript %.0f KiB, data %.1f MiB; question after %.1f s, "
          "first logo frame %.2f s after the answer, scene load %.2f s, %.1f frames/s in the "
          "demo" % (
              sizes["emberlab.wasm"] / 2**20, sizes["emberlab.js"] / 2**10,
              sizes["emberlab.data"] / 2**20, figures["to_question_s"], figures["to_logo_s"],
              figures["load_s"], figures["frames_per_s"]))
    print(f"{checks[0] - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
