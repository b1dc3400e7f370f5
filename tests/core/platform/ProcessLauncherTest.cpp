#include "core/platform/ProcessLauncher.h"

#include "support/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using namespace Qt::StringLiterals;

// A program that writes down which files it was handed open, then says it is done.
QString recorder(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(u"record-files"_s);
    QFile script(path);
    EXPECT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nls /proc/$$/fd > \"" + QFile::encodeName(dir.filePath(u"files.part"_s)) +
                 "\"\nmv \"" + QFile::encodeName(dir.filePath(u"files.part"_s)) + "\" \"" +
                 QFile::encodeName(dir.filePath(u"files"_s)) + "\"\n");
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

QStringList waitForList(const QString& path)
{
    for (int i = 0; i < 500 && !QFile::exists(path); ++i)
        QThread::msleep(10);
    return QString::fromLatin1(kvq::test::readFile(path)).split(u'\n', Qt::SkipEmptyParts);
}

// A book that starts itself again hands none of its files (the web engine's sockets above all) to
// the new run.
TEST(ProcessLauncherTest, TheNewProgramInheritsOnlyTheStandardFiles)
{
    QTemporaryDir dir;
    const QString program = recorder(dir);
    // Files this process holds open without close-on-exec, as libraries leave them.
    const int inheritable = ::open("/dev/null", O_RDONLY);
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    ASSERT_GE(inheritable, 0);

    ASSERT_TRUE(kvq::platform::startProgram(program));
    const QStringList files = waitForList(dir.filePath(u"files"_s));
    ::close(inheritable);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    // The shell that runs the recorder opens files of its own (the script) at high numbers; ours are
    // the lowest free ones.
    ASSERT_FALSE(files.isEmpty());
    for (const int ours : {inheritable, pipeEnds[0], pipeEnds[1]})
        EXPECT_FALSE(files.contains(QString::number(ours))) << "file " << ours << " reached the new program";
}

TEST(ProcessLauncherTest, AProgramThatCannotStartIsReported)
{
    QTemporaryDir dir;
    EXPECT_FALSE(kvq::platform::startProgram(dir.filePath(u"no-such-program"_s)));
    QFile notExecutable(dir.filePath(u"plain.txt"_s));
    ASSERT_TRUE(notExecutable.open(QIODevice::WriteOnly));
    notExecutable.close();
    EXPECT_FALSE(kvq::platform::startProgram(notExecutable.fileName()));
}

} // namespace
