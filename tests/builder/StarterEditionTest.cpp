/*
 * Checks writeStarterEdition, which writes a new edition folder from a title and returns the
 * edition's id. errorOf runs it and returns the error text, or an empty string on success. The
 * first test scans what was written and expects several things: the stored id equals the returned
 * one, the checker reports nothing, the title and the greeting are stored in Windows-1251, the
 * picture decodes as a JPEG, and the pages are exactly 1 and 2. The other tests show refusals: a
 * folder that already holds a file, and a blank title or one that Windows-1251 cannot encode.
 */
#include "StarterEdition.h"

#include "EditionChecker.h"
#include "EditionFolder.h"
#include "EditionId.h"
#include "TestEdition.h"
#include "core/package/Cp1251.h"
#include "core/platform/Error.h"
#include "core/platform/JpegDecoder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using kvq::builder::writeStarterEdition;

QString errorOf(const QString& folder, const QString& title)
{
    try {
        writeStarterEdition(folder, title);
    } catch (const kvq::Error& e) {
        return e.text();
    }
    return {};
}

TEST(StarterEditionTest, PassesEveryCheckAndGreetsTheReader)
{
    const QTemporaryDir dir;
    // The folder name is Cyrillic, but the id comes from the title: Сад у дома gives the base
    // sad-u-doma.
    const QString folder = dir.filePath("Моя книга");
    const QString id = writeStarterEdition(folder, QStringLiteral("Сад у дома"));

    EXPECT_TRUE(id.startsWith("sad-u-doma-")) << id.toStdString();
    const kvq::builder::EditionFolder scanned = kvq::builder::EditionFolder::scan(folder);
    EXPECT_EQ(kvq::builder::readEditionId(scanned), id);
    QStringList findings;
    for (const auto& problem : kvq::builder::EditionChecker(scanned).check())
        findings.append(problem.toString());
    EXPECT_EQ(findings, QStringList()); // not even a warning: it builds under --strict

    QFile settings(folder + "/settings.ini");
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    // The key must sit between CR LF line ends, so the settings are written with CR LF, and the
    // title survives the Windows-1251 round trip.
    EXPECT_TRUE(kvq::cp1251::decode(settings.readAll()).contains("\r\nProektName=Сад у дома\r\n"));
    QFile first(folder + "/p1.html");
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    EXPECT_TRUE(kvq::cp1251::decode(first.readAll()).contains("Здравствуйте, <KvqUser>!"));
    QString why;
    EXPECT_FALSE(kvq::platform::loadJpegFile(folder + "/im000.jpg", &why).isNull()) << why.toStdString();
    // The scanned page numbers must be exactly 1 and 2, with no others.
    EXPECT_EQ(scanned.pages.keys(), QList<int>({1, 2}));
}

TEST(StarterEditionTest, NeverWritesIntoAFolderThatHoldsAnything)
{
    const QTemporaryDir dir;
    QFile mine(dir.filePath("p1.html"));
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
    mine.write("my page");
    mine.close();

    EXPECT_EQ(
        errorOf(dir.path(), "Книга"),
        QStringLiteral("%1 is not empty: a new edition goes into a new or empty folder").arg(dir.path()));
    // Besides giving the message, the call left the folder holding only the original file with its
    // original bytes.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"p1.html"}));
    ASSERT_TRUE(mine.open(QIODevice::ReadOnly));
    EXPECT_EQ(mine.readAll(), "my page");
}

TEST(StarterEditionTest, TitleTheBookCannotShowIsRefusedBeforeAnythingIsWritten)
{
    const QTemporaryDir dir;
    const QString folder = dir.filePath("tea");
    EXPECT_EQ(errorOf(folder, "茶之书"),
              QStringLiteral(
                  "the title \"茶之书\" has characters Windows-1251 lacks; the book could not show them"));
    // A title made only of spaces counts as no title.
    EXPECT_EQ(errorOf(folder, "  "), QStringLiteral("the edition needs a title"));
    // Neither refusal created the folder, so both checks run before anything is written.
    EXPECT_FALSE(QFileInfo::exists(folder));
}

} // namespace
