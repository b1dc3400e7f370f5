#!/usr/bin/env python3
"""From a saved page to the new text on the preview's screen, against a plain rebuild of the book.

    xvfb-run -a python3 bench/preview_reload_bench.py BUILD_DIR [ROUNDS]

Starts `kavquill-build --watch` on a starter edition, then, round by round: times a plain build of
the same edition (`kavquill-build EDITION -o BOOK`, a process of its own), and times a save of the
first page (a new word written, the file renamed into place as editors save) until the running
book shows the word, read through the engine's inspector every 5 ms. Prints the medians and the
ratio (goals: at most 0.5 s, at most 3 times the plain rebuild)."""

import os
import re
import signal
import statistics
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests", "builder"))
import devtools  # noqa: E402

build = sys.argv[1] if len(sys.argv) > 1 else "build/release"
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 10
builder = os.path.join(build, "builder", "kavquill-build")
shell = os.path.join(build, "src", "kavquill")


def wait_for(what, condition, limit=60.0, step=0.05):
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        try:
            value = condition()
            if value:
                return value
        except (OSError, SystemExit, ValueError, KeyError, TypeError):
            pass  # the page is being replaced: the inspector has no document to answer from
        time.sleep(step)
    raise SystemExit(f"waited {limit}s for {what}")


def main():
    work = tempfile.mkdtemp()
    edition = os.path.join(work, "edition")
    subprocess.run([builder, "--init", edition, "--title", "Проба"], check=True, capture_output=True)
    config = os.path.join(os.environ.get("XDG_CONFIG_HOME", os.path.join(work, "config")), "Kavquill")
    os.makedirs(config, exist_ok=True)
    with open(os.path.join(config, "Kavquill.conf"), "w", encoding="utf-8") as conf:
        conf.write("[Name]\nValue=Анна\n")
    log_path = os.path.join(work, "watch.log")
    with open(log_path, "wb") as log:
        watcher = subprocess.Popen([builder, "--watch", edition, "--shell", shell], stdout=log,
                                   stderr=subprocess.STDOUT)
    try:
        def log_text():
            with open(log_path, encoding="utf-8", errors="replace") as f:
                return f.read()
        port = wait_for("the inspector's port", lambda: re.search(r"http://127.0.0.1:(\d+)$", log_text(),
                                                                   re.MULTILINE)).group(1)
        wait_for("the first page", lambda: devtools.page_target(port).get("title") == "Проба")
        page_path = os.path.join(edition, "p1.html")
        with open(page_path, "rb") as f:
            original = f.read()

        saves, plains = [], []
        for n in range(rounds):
            book = os.path.join(work, "plain.book")
            started = time.monotonic()
            subprocess.run([builder, edition, "-o", book, "--shell", shell], check=True, capture_output=True)
            plains.append(time.monotonic() - started)
            os.remove(book)

            word = f"Слово{n}"
            text = original.replace(b"</h1>", b"</h1><p>" + word.encode("cp1251") + b"</p>")
            with open(page_path + ".new", "wb") as f:
                f.write(text)
            started = time.monotonic()
            os.replace(page_path + ".new", page_path)
            wait_for(f"the word {word}", lambda: word in devtools.evaluate(port, "document.body.innerText"),
                     limit=30, step=0.005)
            saves.append(time.monotonic() - started)
            time.sleep(0.3)  # the watcher's settling after the save is over before the next round

        reloads = log_text().count("rebuilt: reloaded in place")
        save, plain = statistics.median(saves), statistics.median(plains)
        ratios = [s / p for s, p in zip(saves, plains)]
        print(f"{rounds} rounds, {reloads} reloaded in place")
        print(f"save to screen {save * 1000:.0f} ms (goal <= 500), plain rebuild {plain * 1000:.0f} ms, "
              f"ratio {statistics.median(ratios):.2f} (goal <= 3.0; per round {min(ratios):.2f} to "
              f"{max(ratios):.2f})")
    finally:
        watcher.send_signal(signal.SIGINT)
        watcher.wait(60)


if __name__ == "__main__":
    main()
