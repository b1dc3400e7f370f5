// The reader's copies of the attachments: where they go, what they are called, and that a copy the
// reader may have changed is never written over.

#include "core/office/AttachmentCopies.h"

#include "core/platform/Error.h"
#include "support/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using kvq::AttachmentCopies;
using kvq::test::readFile;

// The default title for place(). Its colon does not survive into file names.
const QString Title = QStringLiteral("Чайная книжка — читатель: Анна");
// This is what safeFileName makes of Title: the colon becomes an underscore, while the dash and
// the spaces stay. Every expected copy name in these tests starts with it.
const QString SafeTitle = QStringLiteral("Чайная книжка — читатель_ Анна");
// The source's content. A copy holding exactly these bytes is reused; a copy with any other
// content is treated as the reader's and left alone.
const QByteArray Document = QByteArrayLiteral("\xD0\xCF\x11\xE0 the book's document");

class AttachmentCopiesTest : public testing::Test {
protected:
    // Each test starts with the attachment present in the workspace. The tests that need it
    // unreadable remove it themselves.
    void SetUp() override { write(source, Document); }

    static void write(const QString& path, const QByteArray& content)
    {
        // Parent folders are made first, so files can be planted deep in the copies folder before
        // place() has made it.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        // A fatal assertion here returns only from write, not from the calling test, which then
        // fails on its own checks.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }
    // Every copy for edition "kvq-sample" is expected here: the data folder, then attachments,
    // then the edition id.
    QString folder() const { return data.path() + QStringLiteral("/attachments/kvq-sample"); }
    // The edition id and the title come from here; the source's suffix, .doc, ends every expected
    // name.
    QString place(const QString& title = Title) const { return copies.place(source, "kvq-sample", title); }

    // The source and the copies live in separate temporary folders, so nothing in the copies
    // folder can be the source itself.
    QTemporaryDir workspace;
    QTemporaryDir data;
    // This is declared after workspace because its initialiser calls workspace.filePath.
    QString source = workspace.filePath("word.doc");
    // This is declared after data because it takes data's path when constructed.
    AttachmentCopies copies{data.path()};
};

// What is already in the folder before a press, and where the press's copy must land.
struct Existing {
    const char* name;
    // These files are planted in the edition's folder before the press.
    std::vector<std::pair<QString, QByteArray>> files; // name in the folder, content
    // The file name, within the folder, that place() must return.
    QString expected;
};

class ExistingCopies : public AttachmentCopiesTest, public testing::WithParamInterface<Existing> {};

TEST_P(ExistingCopies, ANewCopyNeverOverwritesAndAnIdenticalOneIsReused)
{
    // write makes the edition folder as needed, so the folder exists only in rows that plant
    // something.
    for (const auto& [name, content] : GetParam().files)
        write(folder() + u'/' + name, content);

    const QString copy = place();

    EXPECT_EQ(copy, folder() + u'/' + GetParam().expected);
    EXPECT_EQ(readFile(copy), Document);
    // Every planted file must come out unchanged, whether or not place() returned its name.
    for (const auto& [name, content] : GetParam().files)
        EXPECT_EQ(readFile(folder() + u'/' + name), content) << name.toStdString();
}

// In EditedCopyKept and EmptiedCopyKept the first name holds other bytes, so it is kept and the
// copy goes to " (2)". In FirstIdenticalOneInTheRow the first name and (2) differ, while (3)
// already holds Document, so (3) is returned without a new file. In GapInTheRowFilled the first
// free name, (2), wins before the search reaches (3).
INSTANTIATE_TEST_SUITE_P(
    Copies, ExistingCopies,
    testing::Values(
        Existing{"FirstPress", {}, SafeTitle + ".doc"},
        Existing{"IdenticalCopyReused", {{SafeTitle + ".doc", Document}}, SafeTitle + ".doc"},
        Existing{"EditedCopyKept", {{SafeTitle + ".doc", "the reader's notes"}}, SafeTitle + " (2).doc"},
        Existing{"EmptiedCopyKept", {{SafeTitle + ".doc", ""}}, SafeTitle + " (2).doc"},
        Existing{"FirstIdenticalOneInTheRow",
                 {{SafeTitle + ".doc", "edited"},
                  {SafeTitle + " (2).doc", "edited again"},
                  {SafeTitle + " (3).doc", Document}},
                 SafeTitle + " (3).doc"},
        Existing{"GapInTheRowFilled",
                 {{SafeTitle + ".doc", "edited"}, {SafeTitle + " (3).doc", "other"}},
                 SafeTitle + " (2).doc"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(AttachmentCopiesTest, FolderInTheWayOfTheNameIsPassedOver)
{
    // A directory takes the first name; it is neither reused nor written into, so the next number
    // is taken.
    ASSERT_TRUE(QDir().mkpath(folder() + u'/' + SafeTitle + ".doc"));
    EXPECT_EQ(place(), folder() + u'/' + SafeTitle + " (2).doc");
}

TEST_F(AttachmentCopiesTest, LinkInTheWayOfTheNameIsNotFollowed)
{
    const QString elsewhere = data.filePath("elsewhere.doc");
    write(elsewhere, "someone else's file");
    QDir().mkpath(folder());
    // A symbolic link takes the first name, and it dangles once elsewhere is removed.
    ASSERT_TRUE(QFile::link(elsewhere, folder() + u'/' + SafeTitle + ".doc"));
    QFile::remove(elsewhere); // a link to nowhere: writing through it would create a file there

    // The name is passed over even though nothing exists at the link's target, and no file appears
    // there afterwards.
    EXPECT_EQ(place(), folder() + u'/' + SafeTitle + " (2).doc");
    EXPECT_FALSE(QFileInfo::exists(elsewhere));
}

TEST_F(AttachmentCopiesTest, CopiesOfEachEditionStayInItsOwnFolder)
{
    // Both the edition id and the title try to climb out of the folder with parent-folder steps.
    const QString copy = copies.place(source, "../../elsewhere", "../../../Книга");
    const QString attachments = data.path() + QStringLiteral("/attachments/");
    // The copy must sit exactly one folder below attachments, with no dot segments left in the
    // path, and only one edition folder may exist.
    ASSERT_TRUE(copy.startsWith(attachments)) << copy.toStdString();
    EXPECT_EQ(QDir::cleanPath(copy), copy);
    EXPECT_EQ(copy.mid(attachments.size()).count(u'/'), 1) << copy.toStdString();
    EXPECT_EQ(QDir(attachments).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
    EXPECT_EQ(readFile(copy), Document);
}

TEST_F(AttachmentCopiesTest, TitleWithNothingLeftTakesTheAttachmentsName)
{
    // An empty title, and one that safeFileName reduces to nothing (blanks folded, dots trimmed),
    // both fall back to the source's own name.
    EXPECT_EQ(place(QString()), folder() + QStringLiteral("/word.doc"));
    EXPECT_EQ(place(QStringLiteral(" ... ")), folder() + QStringLiteral("/word.doc"));
}

TEST_F(AttachmentCopiesTest, UnreadableAttachmentIsReportedAndNothingIsWritten)
{
    // With the source gone, place() must throw before it makes the edition folder.
    QFile::remove(source);
    try {
        place();
        FAIL() << "no error";
    } catch (const kvq::Error& error) {
        EXPECT_TRUE(error.text().startsWith(QStringLiteral("Не удалось прочитать вложение"))) << error.what();
    }
    EXPECT_FALSE(QFileInfo::exists(folder()));
}

TEST_F(AttachmentCopiesTest, FolderThatCannotBeMadeIsReported)
{
    // A plain file named attachments stands where the folder must be made, so place() must throw
    // and leave that file's content intact.
    write(data.path() + QStringLiteral("/attachments"), "a file where the folder should be");
    try {
        place();
        FAIL() << "no error";
    } catch (const kvq::Error& error) {
        EXPECT_TRUE(error.text().startsWith(QStringLiteral("Не удалось сохранить копию вложения")))
            << error.what();
    }
    EXPECT_EQ(readFile(data.path() + QStringLiteral("/attachments")), "a file where the folder should be");
}

struct Name {
    const char* name;
    QString text;
    QString expected;
};

class SafeFileName : public testing::TestWithParam<Name> {};

TEST_P(SafeFileName, NamesTheFileSystemTakesAndThatDoNotHide)
{
    const QString safe = AttachmentCopies::safeFileName(GetParam().text);
    EXPECT_EQ(safe, GetParam().expected);
    // Whatever the input, the result must fit in 200 UTF-8 bytes.
    EXPECT_LE(safe.toUtf8().size(), 200);
}

// Separators, the characters in ForbiddenElsewhere and control characters each become one
// underscore. Runs of blanks fold into one and the ends are trimmed. Leading and trailing dots are
// dropped, so "..." leaves nothing. In ParentFolder the leading dots go and the slashes become
// underscores, giving "_.._etc".
INSTANTIATE_TEST_SUITE_P(Names, SafeFileName,
                         testing::Values(Name{"Plain", "Чайная книжка", "Чайная книжка"},
                                         Name{"Separators", "a/b\\c", "a_b_c"},
                                         Name{"ForbiddenElsewhere", "a:b*c?d\"e<f>g|h", "a_b_c_d_e_f_g_h"},
                                         Name{"ControlCharacters",
                                              QStringLiteral("a\tb\x01"
                                                             "c\x7F"),
                                              "a_b_c_"},
                                         Name{"BlanksFolded", "  a   b  ", "a b"},
                                         Name{"LeadingDotsWouldHide", "..hidden", "hidden"},
                                         Name{"TrailingDots", "name. . .", "name"},
                                         Name{"OnlyDots", "...", ""},
                                         Name{"ParentFolder", "../../etc", "_.._etc"}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(SafeFileNameCut, LongTitleIsCutWholeCharactersOnly)
{
    // Two bytes each, and a character of two UTF-16 units that must not be split.
    const QString title =
        QString(99, QChar(0x0416)) + QStringLiteral("\U0001F375") + QString(50, QChar(0x0416));
    // The 99 two-byte characters make 198 UTF-8 bytes, and the next character takes four, which
    // would reach 202. A cut by whole characters therefore ends at 198, within the 196 to 200
    // allowed.
    const QString safe = AttachmentCopies::safeFileName(title);
    EXPECT_LE(safe.toUtf8().size(), 200);
    EXPECT_GE(safe.toUtf8().size(), 196);
    // A high surrogate at the end would mean the two-unit character was split.
    EXPECT_FALSE(safe.back().isHighSurrogate());
    // A round trip through UTF-8 gives back the same text only if no half character remains.
    EXPECT_EQ(QString::fromUtf8(safe.toUtf8()), safe);
}

} // namespace
