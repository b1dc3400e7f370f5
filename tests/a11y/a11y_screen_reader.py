#!/usr/bin/python3
"""The sample book as a screen reader meets it over the desktop's accessibility bus: every push
button of the main window and of each side window has a name, the hints are the descriptions, the
labels with the reader's name and the title are read as text, the side windows and the messages are
dialogs named by their captions and carrying their text; the side windows open with Enter on the
focused button and close with Escape. The page itself is read too: its title, headings, text and
links.

    a11y_screen_reader.py BUILDER SHELL EDITIONS_DIR

Run it with tests/a11y/with-atspi.sh inside tests/run-isolated --display.
"""

import os
import subprocess
import sys
import tempfile
import time
import unittest

import pyatspi

BUILDER, SHELL, EDITIONS = sys.argv[1:4]
TIMEOUT = 30.0

RETURN, TAB, BACKTAB, ESCAPE, F6 = "Return", "Tab", "shift+Tab", "Escape", "F6"


def wait_for(what, condition, timeout=TIMEOUT):
    """Polls `condition` until it gives something true, within the limit."""
    deadline = time.monotonic() + timeout
    while True:
        try:
            found = condition()
        except Exception:  # an object that went away while being read
            found = None
        if found:
            return found
        if time.monotonic() > deadline:
            raise AssertionError(f"not seen within {timeout:.0f} s: {what}")
        time.sleep(0.1)


def key(name):
    """A key pressed and released on the X server, as the reader's keyboard does."""
    subprocess.run(["xdotool", "key", name], check=True)


def descendants(node, role=None):
    found = []
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is None:
            continue
        if role is None or child.getRole() == role:
            found.append(child)
        found.extend(descendants(child, role))
    return found


def text_of(node):
    """What a screen reader reads of a node: its text, else its name."""
    try:
        text = node.queryText()
        content = text.getText(0, text.characterCount)
    except NotImplementedError:
        content = ""
    # Embedded objects (links, pictures) stand in the text as U+FFFC; their own text is read there.
    own = (content.replace("\ufffc", "").strip() or node.name or "").strip()
    if own:
        return own
    # The engine gives a block's text as pieces of static text inside it.
    parts = (text_of(node.getChildAtIndex(i)) for i in range(node.childCount))
    return "".join(part for part in parts if part)


def showing(node):
    states = node.getState()
    return states.contains(pyatspi.STATE_SHOWING) and states.contains(pyatspi.STATE_VISIBLE)


class Book:
    """A book process and its application on the accessibility bus."""

    def __init__(self, path):
        self.process = subprocess.Popen([path], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.app = wait_for(f"{path} on the accessibility bus", self._find_app)

    def _find_app(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.get_process_id() == self.process.pid:
                return app
        return None

    def window(self, role, name=None):
        """The shown top-level window of that role (and name)."""
        def find():
            for i in range(self.app.childCount):
                w = self.app.getChildAtIndex(i)
                if w is not None and w.getRole() == role and (name is None or w.name == name) and showing(w):
                    return w
            return None
        return wait_for(f"a {pyatspi.Role(role)} window {name or ''}", find)

    def gone(self, role, name):
        def closed():
            for i in range(self.app.childCount):
                w = self.app.getChildAtIndex(i)
                if w is not None and w.getRole() == role and w.name == name and showing(w):
                    return False
            return True
        wait_for(f"{name} closed", closed)

    def end(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=20)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


class ScreenReaderTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory()
        cls.book_path = os.path.join(cls.work.name, "Книга sample")
        subprocess.run([BUILDER, os.path.join(EDITIONS, "sample"), "-o", cls.book_path, "--shell", SHELL],
                       check=True, stdout=subprocess.DEVNULL)

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def assert_buttons_named(self, window, where):
        buttons = [b for b in descendants(window, pyatspi.ROLE_PUSH_BUTTON)]
        self.assertTrue(buttons, f"{where}: no push buttons")
        unnamed = [b.description or "(no description either)" for b in buttons if not b.name.strip()]
        self.assertEqual(unnamed, [], f"{where}: push buttons without a name")
        return {b.name: b for b in buttons}

    def focus_and_press(self, main, button):
        """From the page, F6 to the controls and Tab to the button, as a reader without a mouse
        goes, then Enter. Where Tab goes into the page first, F6 leads back out and Shift+Tab on."""
        controls = [c for c in descendants(main) if c.getRole() in
                    (pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_LABEL, pyatspi.ROLE_IMAGE)]

        def focused_control():
            return next((c for c in controls if c.getState().contains(pyatspi.STATE_FOCUSED)), None)

        def page_focused():
            return focused_control() is None

        if not page_focused():
            key(F6)
            wait_for("the page to have the keyboard", page_focused)
        key(F6)
        wait_for("a control to have the keyboard after F6", focused_control)
        step = TAB
        for _ in range(30):
            if button.getState().contains(pyatspi.STATE_FOCUSED):
                break
            before = focused_control()
            key(step)
            wait_for("the keyboard to move on", lambda: focused_control() != before)
            if page_focused():
                key(F6)
                wait_for("a control to have the keyboard after F6", focused_control)
                step = BACKTAB
        self.assertTrue(button.getState().contains(pyatspi.STATE_FOCUSED), f"Tab never reached {button.name}")
        key(RETURN)

    def test_a_damaged_book_is_announced_as_a_message_with_its_text(self):
        damaged = os.path.join(self.work.name, "обрезанная книга")
        with open(self.book_path, "rb") as whole, open(damaged, "wb") as cut:
            cut.write(whole.read()[:-100])
        os.chmod(damaged, 0o755)
        book = Book(damaged)
        try:
            alert = book.window(pyatspi.ROLE_ALERT)
            self.assertTrue(alert.name.strip())
            # The message is read once: the text of its label, and no description repeating it.
            texts = [label.name for label in descendants(alert, pyatspi.ROLE_LABEL) if damaged in label.name]
            self.assertEqual(len(texts), 1, texts)
            self.assertNotIn(damaged, alert.description)
            self.assert_buttons_named(alert, "the message")
            key(RETURN)  # its button has the keyboard
            wait_for("the book to end after the message", lambda: book.process.poll() is not None)
        finally:
            book.end()

    def test_every_window_and_control_is_named_and_opens_from_the_keyboard(self):
        book = Book(self.book_path)
        try:
            self._first_run_name_dialog(book)
            main = book.window(pyatspi.ROLE_FRAME)
            self._main_window(main)
            buttons = self.assert_buttons_named(main, "the main window")
            self._side_window(book, main, buttons["Заметки"], "Заметки",
                              {"Распечатать", "Сохранить и закрыть"})
            self._side_window(book, main, buttons["Об авторе"], "Информация об авторе", {"Закрыть"},
                              "Автор издания: Ирина Лесникова. Сайт: https://chaynaya-knizhka.example/. "
                              "E-mail: avtor@chaynaya-knizhka.example. Телефон: +7 (495) 000-00-00")
            self._side_window(book, main, buttons["Приветствие автора"], "Мультимедийное приветствие",
                              {"Воспроизвести", "Пауза", "Остановить", "Закрыть приветствие"})
        finally:
            book.end()

    def _first_run_name_dialog(self, book):
        dialog = book.window(pyatspi.ROLE_DIALOG, "Имя")
        self.assertEqual(dialog.description, "Ваше имя:")
        buttons = self.assert_buttons_named(dialog, "the name dialog")
        self.assertEqual(set(buttons), {"Сохранить имя", "Закрыть без сохранения"})
        field = wait_for("the name field", lambda: [t for t in descendants(dialog, pyatspi.ROLE_TEXT)
                                                    if t.getState().contains(pyatspi.STATE_FOCUSED)])
        self.assertEqual(field[0].name, "Ваше имя")
        # From the field: Tab to "save", Tab to the cross, Enter on it.
        key(TAB)
        wait_for("the focus on the save button",
                 lambda: buttons["Сохранить имя"].getState().contains(pyatspi.STATE_FOCUSED))
        key(TAB)
        wait_for("the focus on the cross",
                 lambda: buttons["Закрыть без сохранения"].getState().contains(pyatspi.STATE_FOCUSED))
        key(RETURN)
        book.gone(pyatspi.ROLE_DIALOG, "Имя")

    def _main_window(self, main):
        self.assertTrue(main.name.startswith("Чайная книжка"), main.name)
        buttons = self.assert_buttons_named(main, "the main window")
        expected = {
            "Не задано": "Изменить имя",  # the reader's name, pressed to change it
            "Об авторе": "Информация об авторе",
            "Приветствие автора": "Мультимедийное приложение",
            "Заметки": "Заметки",
            "Документ Word": "",
            "Таблица Excel": "",
            "Сайт книги": "Не задано, загляните на сайт «Чайной книжки»",
            "Свернуть": "Свернуть",
            "Закрыть книгу": "Выйти из Kavquill",
            "Скрыть верхнюю панель": "",
            "Скрыть нижнюю панель": "",
            "Скрыть левую панель": "",
        }
        self.assertEqual({name: buttons[name].description for name in buttons if name in expected}, expected)
        self.assertEqual({name for name in buttons if showing(buttons[name])}, set(expected))
        for name, button in buttons.items():
            if name in expected:
                self.assertTrue(button.getState().contains(pyatspi.STATE_FOCUSABLE), name)
        labels = [label.name for label in descendants(main, pyatspi.ROLE_LABEL)]
        self.assertIn(main.name, labels)  # the title
        documents = descendants(main, pyatspi.ROLE_DOCUMENT_WEB)
        self.assertEqual(len(documents), 1)
        self._start_page(documents[0])
        self._chrome(main, documents[0], labels)

    def _chrome(self, main, document, labels):
        """What the chrome is to a screen reader beyond its buttons: the program named after the
        book, the advert's link a link, no hidden helper windows, the find bar on the bus."""
        app = main.getApplication()
        self.assertEqual(app.name, main.name)
        frames = [app.getChildAtIndex(i) for i in range(app.childCount)]
        self.assertEqual([f.name for f in frames if f is not None and f.name == "Offscreen"], [])
        in_page = set(descendants(document, pyatspi.ROLE_LINK))
        chrome_links = {link.name: link for link in descendants(main, pyatspi.ROLE_LINK) if link not in in_page}
        self.assertEqual(set(chrome_links), {"Узнать о Kavquill Book"})
        self.assertNotIn("Узнать о Kavquill Book", labels)
        self.assertGreater(chrome_links["Узнать о Kavquill Book"].queryAction().nActions, 0)  # pressed by it
        # Ctrl+F: the find bar's field and buttons are there to read; Escape closes it.
        key("ctrl+f")
        field = wait_for("the find field", lambda: [t for t in descendants(main, pyatspi.ROLE_TEXT)
                                                    if t.getState().contains(pyatspi.STATE_FOCUSED)])
        self.assertEqual(field[0].name, "Найти:")
        described = {b.description for b in descendants(main, pyatspi.ROLE_PUSH_BUTTON) if showing(b)}
        self.assertLessEqual({"Предыдущее совпадение", "Следующее совпадение"}, described)
        key(ESCAPE)
        wait_for("the find bar to close", lambda: not [t for t in descendants(main, pyatspi.ROLE_TEXT)
                                                       if t.getState().contains(pyatspi.STATE_FOCUSED)])

    def _start_page(self, document):
        """The start page as a screen reader reads it: the document named by the page's title, its
        first heading, the greeting paragraph with the reader's name, a chapter link by its text."""
        wait_for("the page's title as the document's name",
                 lambda: document.name == "Оглавление — Чайная книжка")
        headings = wait_for("the page's headings", lambda: descendants(document, pyatspi.ROLE_HEADING))
        self.assertEqual(text_of(headings[0]), "Оглавление")
        paragraphs = [text_of(p) for p in descendants(document, pyatspi.ROLE_PARAGRAPH)]
        self.assertTrue(any(p.startswith("Здравствуйте, Не задано! Перед вами «Чайная книжка»") for p in paragraphs),
                        paragraphs[:5])
        links = [link.name for link in descendants(document, pyatspi.ROLE_LINK)]
        self.assertIn("Откуда пришёл чай", links)
        self.assertIn("Об авторе и приложениях", links)

    def _side_window(self, book, main, opener, caption, expected_buttons, description=None):
        self.focus_and_press(main, opener)
        window = book.window(pyatspi.ROLE_DIALOG, caption)
        if description is not None:
            # What the window holds is read as it opens, after its caption.
            self.assertEqual(window.description, description)
            links = {link.name for link in descendants(window, pyatspi.ROLE_LINK)}
            self.assertEqual(links, {"https://chaynaya-knizhka.example/", "avtor@chaynaya-knizhka.example"})
        buttons = self.assert_buttons_named(window, caption)
        self.assertEqual({name for name in buttons if buttons[name].getState().contains(pyatspi.STATE_SHOWING)},
                         expected_buttons)
        key(ESCAPE)
        book.gone(pyatspi.ROLE_DIALOG, caption)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
