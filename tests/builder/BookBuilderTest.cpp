/*
 * Builds two books in a row, the second using the first book as its shell, then checks that the
 * second book opens with exactly the original shell bytes. It also checks that the package read
 * back from it reports that shell size and the second edition id, that it is executable, and that
 * no temporary file is left in the folder.
 */
#include "BookBuilder.h"

#include "EditionFolder.h"
#include "TestEdition.h"
#include "core/package/Package.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A book handed over as the shell: the new book takes its program part only.
TEST(PendingBookTest, ABookGivenAsTheShellLendsOnlyItsProgram)
{
    const kvq::test::TestEdition edition;
    QTemporaryDir dir;
    // The padding makes the shell several kilobytes long, so a shell copied twice or cut short
    // would show up in both the byte comparison and shellSize.
    const QByteArray program = "\x7F"
                               "ELF the shell program" +
                               QByteArray(5000, 'k');
    const QString shell = dir.filePath("kavquill");
    QFile file(shell);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(program);
    file.close();

    const auto folder = kvq::builder::EditionFolder::scan(edition.path());
    const QString first = dir.filePath("first");
    const QString second = dir.filePath("second");
    kvq::builder::BookBuilder(folder, "test-edition-000001").writeBook(shell, first);
    // The first book is handed in as the shell here, so the builder must take only its program
    // part and drop the edition appended to it.
    kvq::builder::BookBuilder(folder, "test-edition-000002").writeBook(first, second);

    QFile book(second);
    ASSERT_TRUE(book.open(QIODevice::ReadOnly));
    // Reading exactly program.size() bytes proves the second book starts with the original shell,
    // with nothing of the first book's edition ahead of it.
    EXPECT_TRUE(book.read(program.size()) == program);
    const kvq::Package package = kvq::Package::open(second);
    EXPECT_EQ(package.shellSize(), std::uint64_t(program.size()));
    EXPECT_EQ(package.editionId(), "test-edition-000002");
    EXPECT_TRUE(QFileInfo(second).isExecutable());
    // The name is the shell plus a temporary-file suffix pattern, which must not remain after
    // writeBook returns.
    EXPECT_FALSE(QFileInfo::exists(second + ".XXXXXX"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3); // kavquill, first, second: no leftovers
}

} // namespace
