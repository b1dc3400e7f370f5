#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace kvq {

class AttachmentCopies;
class AutomationObject;
class AutomationServer;
struct Edition;
class ReadingState;

// The book's Word document and Excel workbook, opened in the office program of the computer by the
// buttons `wordbut` and `excelbut` and by the page commands "kvq_word" and "kvq_excel". The two
// handlers are twins: one sequence of checks, told once, with the values of a table.
//
// The program gets the reader's own copy of the attachment (AttachmentCopies), not the file in the
// run's workspace: that one is deleted when the book closes, while the program may still hold it.
class OfficeAttachments {
public:
    struct Callbacks {
        std::function<void(const QString& text)> showMessage; // a plain modal message box
        std::function<void()> minimise;                       // the shell with all its windows
        // Writes the attachment at a path out of the book's storage, when it is not there yet: the
        // book unpacks an attachment the first time a press gets as far as needing the file, so a
        // large one costs the book's start nothing.
        std::function<void(const QString& path)> prepareFile;
    };
    OfficeAttachments(const Edition& edition, const ReadingState& reading, AutomationServer& server,
                      const AttachmentCopies& copies, Callbacks callbacks);
    ~OfficeAttachments();
    OfficeAttachments(const OfficeAttachments&) = delete;
    OfficeAttachments& operator=(const OfficeAttachments&) = delete;

    // A check that fails shows its message and ends the press. A program that cannot be started
    // raises kvq::Error with the format message; errors of the program's own steps and of the copy
    // are raised as they are, and the shell is then not minimised.
    void openWord();
    void openExcel();

    bool wordInstalled() const;
    bool excelInstalled() const;

    // The object of the latest successful press, or none.
    const AutomationObject* wordApp() const { return m_wordApp.get(); }
    const AutomationObject* excelApp() const { return m_excelApp.get(); }

    // Lets go of the reference before the close phase deletes the extracted file; the program keeps
    // what it has open.
    void releaseWord();
    void releaseExcel();

    struct Kind;

private:
    void click(const Kind& kind, std::unique_ptr<AutomationObject>& app);
    bool installed(const Kind& kind) const;

    const Edition& m_edition;
    const ReadingState& m_reading;
    AutomationServer& m_server;
    const AttachmentCopies& m_copies;
    Callbacks m_callbacks;
    std::unique_ptr<AutomationObject> m_wordApp;
    std::unique_ptr<AutomationObject> m_excelApp;
};

} // namespace kvq
