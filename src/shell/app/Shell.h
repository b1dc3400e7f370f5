#pragma once

#include <QString>
#include <memory>

namespace kvq {

class BookCommands;
class WindowGroup;
class OfficeAttachments;
class Package;
class ShellApplication;
class MainWindow;
class NotesWindow;
class AuthorWindow;
class ReaderNameDialog;
class GreetingWindow;
class ReadingState;
struct Edition;

// One running book: its package, the reader's stored choices, the edition, the reading state and
// the five windows, made in their order (the main window first, its create phase inside). Raises
// kvq::Error when the book file holds no readable package.
class Shell {
public:
    Shell(ShellApplication& app, const QString& bookPath);
    // The same, with the book's package already opened from `bookPath`.
    Shell(ShellApplication& app, Package package, const QString& bookPath);
    ~Shell();

    // Makes the main window visible: its show phase runs.
    void show();

    // The run is about to end without the reader (a signal, the end of the desktop session): what
    // the reader typed and has not saved is kept.
    void keepUnsavedWork();

    // Only for a book the edition builder's preview runs, when it rebuilt the book file in place:
    // reads the book's pages and pictures again from the file and shows the page being read anew,
    // where it was scrolled to. What the start read (settings, advert, photo, attachments, greeting)
    // stays as it is; the preview restarts the book for those. The package read before stays mapped,
    // for whatever still holds its bytes.
    void reloadPages();

    MainWindow& mainWindow() const;
    NotesWindow& notesWindow() const;
    AuthorWindow& authorWindow() const;
    ReaderNameDialog& nameDialog() const;
    GreetingWindow& greetingWindow() const;
    const Edition& edition() const;
    const ReadingState& reading() const;
    OfficeAttachments& office() const;
    // The book's commands, as the reader gives them.
    BookCommands& commands() const;
    // The book's windows as one application: full screen or windowed, minimised together.
    WindowGroup& windows() const;

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

} // namespace kvq
