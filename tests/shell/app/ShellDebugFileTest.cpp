// The shell program that every book copies carries no debug information; that is kept beside it in
// a file of its own, which its debug link names and checks by CRC-32.
#include "core/package/PackageFormat.h"
#include "support/FileBytes.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cstring>
#include <elf.h>
#include <gtest/gtest.h>

namespace {

struct Section {
    QByteArray name;
    QByteArrayView bytes; // empty for a section that takes no room in the file
};

// The section table of a 64-bit ELF file held in `file`.
std::vector<Section> sectionsOf(const QByteArray& file)
{
    std::vector<Section> out;
    if (file.size() < qsizetype(sizeof(Elf64_Ehdr)) || !file.startsWith(ELFMAG) ||
        file[EI_CLASS] != ELFCLASS64)
        return out;
    Elf64_Ehdr header;
    std::memcpy(&header, file.constData(), sizeof header);
    const auto sectionAt = [&](unsigned index) {
        Elf64_Shdr section;
        std::memcpy(&section, file.constData() + header.e_shoff + index * sizeof section, sizeof section);
        return section;
    };
    if (header.e_shoff + header.e_shnum * sizeof(Elf64_Shdr) > std::uint64_t(file.size()) ||
        header.e_shstrndx >= header.e_shnum)
        return out;
    const Elf64_Shdr names = sectionAt(header.e_shstrndx);
    for (unsigned i = 0; i < header.e_shnum; ++i) {
        const Elf64_Shdr s = sectionAt(i);
        Section section{QByteArray(file.constData() + names.sh_offset + s.sh_name), {}};
        if (s.sh_type != SHT_NOBITS && s.sh_offset + s.sh_size <= std::uint64_t(file.size()))
            section.bytes = QByteArrayView(file.constData() + s.sh_offset, qsizetype(s.sh_size));
        out.push_back(section);
    }
    return out;
}

// Sections holding debug information, with their contents in the file.
QStringList debugSections(const std::vector<Section>& sections)
{
    QStringList out;
    for (const Section& s : sections) {
        if (s.name.startsWith(".debug_") && !s.bytes.isEmpty())
            out.append(QString::fromLatin1(s.name));
    }
    return out;
}

const QString ShellPath = QStringLiteral(KVQ_SHELL_PATH);

TEST(ShellDebugFile, ShellCarriesNoDebugInformation)
{
    const QByteArray shell = kvq::test::readFile(ShellPath);
    const auto sections = sectionsOf(shell);
    ASSERT_FALSE(sections.empty()) << "not an ELF program: " << ShellPath.toStdString();
    EXPECT_EQ(debugSections(sections), QStringList());
    for (const Section& s : sections)
        EXPECT_NE(s.name, QByteArray(".symtab")) << "the symbol table belongs in the debug file";
}

TEST(ShellDebugFile, DebugLinkNamesTheFileBesideItAndMatchesItsChecksum)
{
    const QByteArray shell = kvq::test::readFile(ShellPath);
    const auto sections = sectionsOf(shell);
    const auto link = std::find_if(sections.begin(), sections.end(),
                                   [](const Section& s) { return s.name == ".gnu_debuglink"; });
    ASSERT_NE(link, sections.end()) << "the shell has no debug link";
    // The file's name, NUL-padded to four bytes, then the CRC-32 of the whole file.
    const QByteArray name(link->bytes.data(), qstrnlen(link->bytes.data(), size_t(link->bytes.size())));
    ASSERT_GE(link->bytes.size(), ((name.size() + 4) & ~3) + 4);
    EXPECT_EQ(name, QFileInfo(ShellPath).fileName().toUtf8() + ".debug");
    const auto stored = kvq::package_format::readU32(
        reinterpret_cast<const unsigned char*>(link->bytes.data()) + ((name.size() + 4) & ~3));

    const QByteArray debugFile =
        kvq::test::readFile(QFileInfo(ShellPath).dir().filePath(QString::fromUtf8(name)));
    ASSERT_FALSE(debugFile.isEmpty()) << "no debug file beside the shell";
    EXPECT_EQ(stored, kvq::package_format::checksum(debugFile.constData(), std::size_t(debugFile.size())))
        << "the debug file is not the one this shell was built with";
#ifdef KVQ_SHELL_HAS_DEBUG_INFO
    EXPECT_TRUE(debugSections(sectionsOf(debugFile)).contains(QStringLiteral(".debug_info")));
#endif
}

} // namespace
