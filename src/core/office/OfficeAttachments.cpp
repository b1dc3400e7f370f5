/*
 * Opens the book's Word or Excel attachment in its office program through an automation server.
 * One Kind table per program drives the code: member pointers pick the edition's flag and path,
 * and the strings give the program id, the collection to open in, and the messages. A click
 * checks, in order, that the edition has the attachment, that the program is installed and that
 * the file exists. The first check that fails is reported through callbacks. After that the
 * program gets the reader's copy of the file and the window is minimised. The automation object
 * stays held until it is released.
 */
#include "core/office/OfficeAttachments.h"

#include "core/office/AttachmentCopies.h"
#include "core/platform/AutomationServer.h"
#include "core/platform/Error.h"
#include "core/state/Edition.h"
#include "core/state/ReadingState.h"

#include <QFileInfo>

namespace kvq {

struct OfficeAttachments::Kind {
    // Member pointers let the one click() method serve both kinds.
    bool EditionSettings::*setting;
    QString Edition::*path;
    QString progId;
    QString collection;
    QString notInEdition; // follows the reader's name
    QString notInstalled;
    QString notFound;
    QString badFormat;
};

namespace {

const OfficeAttachments::Kind Word{
    &EditionSettings::hasWord,
    &Edition::wordPath,
    QStringLiteral("Word.Application"),
    QStringLiteral("Documents"),
    QStringLiteral(", в издании нет WORD-файла"),
    QStringLiteral("Для открытия файла необходимо установить Microsoft Word"),
    QStringLiteral("Word-файл не найден"),
    QStringLiteral("Неверный формат Word-файла"),
};

const OfficeAttachments::Kind Excel{
    &EditionSettings::hasExcel,
    &Edition::excelPath,
    QStringLiteral("Excel.Application"),
    QStringLiteral("Workbooks"),
    QStringLiteral(", в издании нет EXCEL-файла"),
    QStringLiteral("Для открытия файла необходимо установить Microsoft Excel"),
    QStringLiteral("Excel-файл не найден"),
    QStringLiteral("Неверный формат Excel-файла"),
};

} // namespace

OfficeAttachments::OfficeAttachments(const Edition& edition, const ReadingState& reading,
                                     AutomationServer& server, const AttachmentCopies& copies,
                                     Callbacks callbacks)
    : m_edition(edition), m_reading(reading), m_server(server), m_copies(copies),
      m_callbacks(std::move(callbacks))
{
}

OfficeAttachments::~OfficeAttachments() = default;

void OfficeAttachments::openWord()
{
    click(Word, m_wordApp);
}

void OfficeAttachments::openExcel()
{
    click(Excel, m_excelApp);
}

bool OfficeAttachments::wordInstalled() const
{
    return installed(Word);
}

bool OfficeAttachments::excelInstalled() const
{
    return installed(Excel);
}

void OfficeAttachments::releaseWord()
{
    m_wordApp.reset();
}

void OfficeAttachments::releaseExcel()
{
    m_excelApp.reset();
}

bool OfficeAttachments::installed(const Kind& kind) const
{
    return m_server.isRegistered(kind.progId);
}

void OfficeAttachments::click(const Kind& kind, std::unique_ptr<AutomationObject>& app)
{
    // The missing-attachment message begins with the reader's name, since notInEdition starts with
    // a comma.
    if (!(m_edition.settings.*kind.setting)) {
        m_callbacks.showMessage(m_reading.readerName() + kind.notInEdition);
        return;
    }
    if (!installed(kind)) {
        m_callbacks.showMessage(kind.notInstalled);
        return;
    }
    const QString& path = m_edition.*kind.path;
    // An optional callback receives the path before it is checked, so a file that is still packed
    // can be written out first.
    if (m_callbacks.prepareFile)
        m_callbacks.prepareFile(path);
    // isFile() is false both for a missing path and for a folder at that path.
    if (!QFileInfo(path).isFile()) {
        m_callbacks.showMessage(kind.notFound);
        return;
    }

    std::unique_ptr<AutomationObject> created;
    try {
        created = m_server.createObject(kind.progId);
    } catch (const Error&) {
        throw Error(kind.badFormat); // the previous object stays referenced
    }
    // Assigning destroys any earlier object of this kind held here.
    app = std::move(created);
    app->setVisible(true);
    // The program opens the reader's copy, not the workspace file. If place throws, the new object
    // stays held and visible.
    app->open(kind.collection, m_copies.place(path, m_edition.id, m_edition.settings.title));
    m_callbacks.minimise();
}

} // namespace kvq
