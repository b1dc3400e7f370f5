#!/usr/bin/env python3
"""Authoring mistakes, each made in a fresh starter edition, checked, built into a book and read in it.

    authoring_mistakes.py BUILDER SHELL [ROW...]

Every row is one change an author makes, the finding the checker prints for it (its code, or none),
and what the built book does with it, read from the running book's page through the engine's
inspector. A row fails when the two disagree: a finding for something the book handles, or none for
something the reader meets. Runs under X (tests/run-isolated --display)."""

import base64
import os
import re
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import devtools  # noqa: E402

BUILDER, SHELL = sys.argv[1], sys.argv[2]
ONLY = set(sys.argv[3:])

# A 1x1 lossless WebP and a 2x2 BMP: the engine draws both whatever their file is called.
WEBP = base64.b64decode("UklGRhoAAABXRUJQVlA4TA0AAAAvAAAAEAcQERGIiP4HAA==")


def bmp(width=2, height=2):
    row = (b"\x00\x80\x00" * width).ljust((width * 3 + 3) // 4 * 4, b"\x00")
    pixels = row * height
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    head = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    return head + info + pixels


SVG = b'<?xml version="1.0"?>\n<svg xmlns="http://www.w3.org/2000/svg" width="8" height="6"/>\n'


class Edition:
    def __init__(self, path):
        self.path = path

    def file(self, name):
        return os.path.join(self.path, name)

    def read(self, name):
        with open(self.file(name), "rb") as f:
            return f.read()

    def write(self, name, data):
        with open(self.file(name), "wb") as f:
            f.write(data)

    def add_to_first_page(self, html):
        """One more paragraph of the author's own markup at the top of the first page's text."""
        page = self.read("p1.html")
        at = page.index(b'<div class="text">') + len(b'<div class="text">')
        self.write("p1.html", page[:at] + b"\r\n" + html.encode("cp1251") + page[at:])


class Book:
    """A built book started as a reader starts it, its page read through the inspector."""

    def __init__(self, path, work):
        with socket.socket() as probe:
            probe.bind(("127.0.0.1", 0))
            self.port = probe.getsockname()[1]
        self.log = os.path.join(work, "book.log")
        env = dict(os.environ, QTWEBENGINE_REMOTE_DEBUGGING=f"127.0.0.1:{self.port}",
                   QT_LOGGING_RULES="kvq.web.debug=true")
        with open(self.log, "wb") as out:
            self.process = subprocess.Popen([path], stdout=out, stderr=subprocess.STDOUT, env=env)

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(30)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()

    def wait_for(self, what, condition, limit=60):
        """Polls the book until the condition holds; the book's log is in the failure."""
        deadline = time.monotonic() + limit
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise AssertionError(f"the book ended while waiting for {what}:\n{self.output()}")
            try:
                value = condition()
                if value:
                    return value
            except (OSError, SystemExit, ValueError, KeyError, TypeError):
                pass  # the book is starting, or replacing its page: the inspector has no answer yet
            time.sleep(0.2)
        raise AssertionError(f"waited {limit}s for {what}:\n{self.output()}")

    def output(self):
        with open(self.log, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def title(self):
        return devtools.page_target(self.port).get("title", "")

    def eval(self, expression):
        return devtools.evaluate(self.port, expression)

    def shows_title(self, title):
        self.wait_for(f"the page titled {title!r}", lambda: self.title() == title)

    def says(self, message):
        self.wait_for(f"the message {message!r}", lambda: f"navigation error: {message}" in self.output())

    def first_page(self):
        self.shows_title("Проба")

    def picture_drawn(self, picture_id):
        """Whether the engine drew the picture, once it has done loading it either way."""
        self.first_page()
        picture = f"document.getElementById('{picture_id}')"
        self.wait_for(f"picture {picture_id} loaded", lambda: self.eval(f"{picture}.complete") is True)
        return self.eval(f"{picture}.naturalWidth") > 0


def expect(condition, text):
    if not condition:
        raise AssertionError(text)


# Each row: (name, the author's change, the finding's code or None, what the book is seen to do).
ROWS = [
    ("link_in_a_comment",
     lambda e: e.add_to_first_page('<!-- <p><a href="p9">старая глава</a></p> -->'),
     None,
     lambda b: (b.first_page(),
                expect(b.eval('document.querySelectorAll("a[href=p9]").length') == 0,
                       "the page has the commented-out link"))),
    ("link_to_a_missing_page",
     lambda e: e.add_to_first_page('<p><a id="gone" href="p9">глава</a></p>'),
     "dead-link",
     lambda b: (b.first_page(), b.eval('document.getElementById("gone").click()'),
                b.says("Resource p9 not found"))),
    ("webp_named_jpg",
     lambda e: (e.write("im001.jpg", WEBP), e.add_to_first_page('<p><img id="t" src="im001"></p>')),
     None,
     lambda b: expect(b.picture_drawn("t"), "the WebP is not drawn")),
    ("bmp_named_jpg",
     lambda e: (e.write("im001.jpg", bmp()), e.add_to_first_page('<p><img id="t" src="im001"></p>')),
     None,
     lambda b: expect(b.picture_drawn("t"), "the BMP is not drawn")),
    ("svg_named_gif",
     lambda e: (e.write("im001.gif", SVG), e.add_to_first_page('<p><img id="t" src="im001"></p>')),
     None,
     lambda b: expect(b.picture_drawn("t"), "the SVG is not drawn")),
    ("text_named_jpg",
     lambda e: (e.write("im001.jpg", b"<html>not a picture</html>"),
                e.add_to_first_page('<p><img id="t" src="im001"></p>')),
     "not-a-picture",
     lambda b: expect(not b.picture_drawn("t"), "a text file is drawn as a picture")),
    ("iframe_of_a_page",
     lambda e: e.add_to_first_page('<iframe src="p2"></iframe>'),
     "frame",
     lambda b: b.shows_title("Вторая страница")),
    ("iframe_of_a_missing_page",
     lambda e: e.add_to_first_page('<iframe src="p3"></iframe>'),
     "frame",
     lambda b: b.says("Resource p3 not found")),
    ("refresh_to_a_missing_page",
     lambda e: e.add_to_first_page('<meta http-equiv=refresh content="1;url=p9">'),
     "dead-link",
     lambda b: b.says("Resource p9 not found")),
    ("base_on_the_web",
     lambda e: e.add_to_first_page('<base href="https://example.org/kniga/">'),
     "base",
     lambda b: (b.first_page(),
                expect(b.eval('document.querySelector("a[href=p2]").href') == "https://example.org/kniga/p2",
                       "the page's link stays in the book"))),
    ("byte_order_mark",
     lambda e: e.write("p1.html", b"\xef\xbb\xbf" + e.read("p1.html")),
     "byte-order-mark",
     lambda b: (b.first_page(),
                expect(b.eval("document.body.innerText").lstrip().startswith("п»ї"),
                       "the mark is not shown at the top"))),
    ("utf8_line_in_a_windows_1251_page",
     lambda e: e.write("p1.html", e.read("p1.html").replace(
         b"</h1>", b"</h1>\r\n<p>" + "Вставка из письма".encode("utf-8") + b"</p>")),
     "utf8-line",
     lambda b: (b.first_page(),
                expect("Р’СЃС‚Р°РІРєР°" in b.eval("document.body.innerText"),
                       "the pasted line is not shown garbled"))),
    ("placeholder_in_capitals",
     lambda e: e.add_to_first_page("<p id='n'>Привет, <KVQUSER>!</p>"),
     None,
     lambda b: (b.first_page(),
                expect(b.eval('document.getElementById("n").innerText') == "Привет, Анна!",
                       "the placeholder in capitals is not replaced"))),
    ("picture_in_single_quotes",
     lambda e: e.add_to_first_page("<p><img id='t' src='im000'></p>"),
     "picture-quotes",
     lambda b: expect(not b.picture_drawn("t"), "a picture named in single quotes is drawn")),
    ("picture_without_quotes",
     lambda e: e.add_to_first_page("<p><img id=t src=im000></p>"),
     "picture-quotes",
     lambda b: expect(not b.picture_drawn("t"), "a picture named without quotes is drawn")),
    ("picture_named_in_capitals",
     lambda e: e.add_to_first_page('<p><img id="t" src="IM000"></p>'),
     None,
     lambda b: expect(b.picture_drawn("t"), "a picture named in capitals is not drawn")),
    ("picture_word_inside_a_word",
     lambda e: e.add_to_first_page("<p id='n'>Mainpicture</p>"),
     "picture-word",
     lambda b: (b.first_page(),
                expect("Mainpicture" not in b.eval('document.getElementById("n").innerText'),
                       "the word stays as written"))),
    ("double_quoted_value_beginning_with_im",
     lambda e: e.add_to_first_page('<p id="n" class="important">!</p>'),
     "im-value",
     lambda b: (b.first_page(),
                expect(b.eval('document.getElementById("n").className').startswith("res:"),
                       "the value is not made a picture address"))),
    ("link_with_the_page_extension",
     lambda e: e.add_to_first_page('<p><a id="l" href="p2.html">дальше</a></p>'),
     "dead-link",
     lambda b: (b.first_page(), b.eval('document.getElementById("l").click()'),
                b.says("Resource p2.html not found"))),
    ("link_to_a_place_in_the_page",
     lambda e: e.add_to_first_page('<p><a id="l" href="#end">вниз</a></p><p id="end">конец</p>'),
     None,
     lambda b: (b.first_page(), b.eval('document.getElementById("l").click()'),
                b.wait_for("the anchor", lambda: b.eval("location.hash") == "#end"),
                expect(b.title() == "Проба", "an in-page anchor left the page"))),
    ("refresh_to_a_page",
     lambda e: e.add_to_first_page('<meta http-equiv="refresh" content="1; url=p2">'),
     None,
     lambda b: b.shows_title("Вторая страница")),
    ("page_in_utf8",
     lambda e: e.write("p1.html", e.read("p1.html").decode("cp1251").encode("utf-8")),
     "utf8",
     lambda b: b.wait_for("the garbled title", lambda: "Р—РґСЂР°РІСЃ" in b.eval("document.body.innerText"))),
    ("nul_byte_in_a_page",
     lambda e: e.write("p1.html", e.read("p1.html").replace(b"</h1>", b"</h1><p>\x00</p><p>after</p>")),
     "nul",
     lambda b: (b.first_page(),
                expect("after" not in b.eval("document.body.innerText"), "the text after the NUL is shown"))),
    ("placeholder_written_with_entities",
     lambda e: e.add_to_first_page("<p id='n'>Привет, &lt;KvqUser&gt;!</p>"),
     "placeholder-entities",
     lambda b: (b.first_page(),
                expect(b.eval('document.getElementById("n").innerText') == "Привет, <KvqUser>!",
                       "the placeholder written with entities is replaced"))),
]


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, **kwargs)


def check_row(work, name, change, code, book_does):
    edition = Edition(os.path.join(work, name))
    made = run([BUILDER, "--init", edition.path, "--title", "Проба"])
    expect(made.returncode == 0, f"--init failed: {made.stderr}")
    change(edition)
    checked = run([BUILDER, "--check", edition.path])
    codes = re.findall(r"\[([a-z0-9-]+)\]$", checked.stderr, re.MULTILINE)
    if code is None:
        expect(not codes, f"the checker reports what the book handles:\n{checked.stderr}")
    else:
        expect(code in codes, f"the checker does not report [{code}]:\n{checked.stderr}")
    path = os.path.join(work, name + ".book")
    built = run([BUILDER, edition.path, "-o", path, "--shell", SHELL])
    expect(built.returncode == 0, f"the book was not built:\n{built.stderr}")
    # The reader has a name already: no name dialog stands over the page.
    config = os.path.join(os.environ["XDG_CONFIG_HOME"], "Kavquill")
    os.makedirs(config, exist_ok=True)
    with open(os.path.join(config, "Kavquill.conf"), "w", encoding="utf-8") as conf:
        conf.write("[Name]\nValue=Анна\n")
    book = Book(path, work)
    try:
        book_does(book)
    finally:
        book.stop()


def main():
    failed = []
    for name, change, code, book_does in ROWS:
        if ONLY and name not in ONLY:
            continue
        work = tempfile.mkdtemp()
        try:
            check_row(work, name, change, code, book_does)
            print(f"ok   {name}", flush=True)
        except AssertionError as error:
            print(f"FAIL {name}: {error}", flush=True)
            failed.append(name)
        finally:
            shutil.rmtree(work, ignore_errors=True)
            shutil.rmtree(os.path.join(os.environ["XDG_CONFIG_HOME"], "Kavquill"), ignore_errors=True)
    if failed:
        print("failed: " + " ".join(failed))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
