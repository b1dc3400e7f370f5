// Writes the seed corpora of the package, JPEG, MP3, notes and word index fuzzers into <fuzz dir>/corpus/,
// replacing what those four folders held:
//
//   fuzz_seed_writer <fuzz dir> <editions dir>
//
// Each seed is small and comes from the project's own writers (the edition builder, the package
// writer, the notes file's writer, the Windows-1251 table), from libjpeg's encoder, or from the MPEG
// frame headers written here, so the corpora can be made again whenever a format changes.

#include "BookBuilder.h"
#include "EditionFolder.h"
#include "core/notes/NotesFile.h"
#include "core/package/Cp1251.h"
#include "core/package/PackageWriter.h"
#include "core/platform/Error.h"
#include "core/viewer/PageText.h"
#include "core/viewer/SearchIndexFormat.h"
#include "core/viewer/SearchIndexWriter.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <vector>

namespace {

using namespace kvq;

// One file of a corpus: its file name and its whole content.
struct Seed {
    const char* name;
    QByteArray bytes;
};

// Ends the process at once with status 1, after printing the reason.
[[noreturn]] void fail(const QString& why)
{
    std::fprintf(stderr, "fuzz_seed_writer: %s\n", qPrintable(why));
    std::exit(1);
}

// Each fuzzer's folder is rebuilt: removed when present, made again, then filled. No seed from an
// earlier run survives.
void writeCorpus(const QString& fuzzDir, const char* fuzzer, const std::vector<Seed>& seeds)
{
    QDir folder(fuzzDir + QStringLiteral("/corpus/") + QLatin1String(fuzzer));
    if (folder.exists() && !folder.removeRecursively())
        fail(QStringLiteral("cannot empty %1").arg(folder.path()));
    if (!folder.mkpath(QStringLiteral(".")))
        fail(QStringLiteral("cannot make %1").arg(folder.path()));
    for (const Seed& seed : seeds) {
        QFile file(folder.filePath(QLatin1String(seed.name)));
        if (!file.open(QIODevice::WriteOnly) || file.write(seed.bytes) != seed.bytes.size())
            fail(QStringLiteral("cannot write %1").arg(file.fileName()));
    }
    // Reports the seed count for each corpus on stdout.
    std::printf("%s: %zu seeds\n", fuzzer, seeds.size());
}

// --- books ---------------------------------------------------------------------------------------

// What comes before the package in a book; the reader only skips it.
QByteArray shellStandIn()
{
    // Split into two literals because a hex escape takes every hex digit that follows; without the
    // split, the E of ELF would join \x7F.
    return QByteArray("\x7F"
                      "ELF stand-in for the shell program\n");
}

// The seed comes from the real builder, using the editions folder's "minimal" edition; scan and
// build errors arrive in main as kvq::Error.
QByteArray minimalEditionBook(const QString& editionsDir)
{
    const builder::EditionFolder folder =
        builder::EditionFolder::scan(editionsDir + QStringLiteral("/minimal"));
    const builder::BookBuilder book(folder, builder::readEditionId(folder));
    return shellStandIn() + book.buildPackage();
}

QByteArray languagesBook()
{
    // Covers one name in two languages, a name in one language only, numbered and named types, a
    // type and name in Cyrillic, and an entry with no bytes.
    PackageWriter writer;
    writer.setEditionId(QStringLiteral("kvq-seed-languages"));
    writer.add(ResourceType::number(RT_HTML), QStringLiteral("P1"), 0x0419,
               cp1251::encode(QStringLiteral("<p>Страница по-русски</p>")));
    writer.add(ResourceType::number(RT_HTML), QStringLiteral("P1"), LANG_NEUTRAL,
               QByteArray("<p>neutral page</p>"));
    writer.add(ResourceType::number(RT_HTML), QStringLiteral("P2"), 0x0409, QByteArray("<p>en</p>"));
    writer.add(ResourceType::named(QStringLiteral("DATA")), QStringLiteral("Settings"), LANG_NEUTRAL,
               QByteArray("[Type]\r\nProektType=Ebook\r\n"));
    writer.add(ResourceType::named(QStringLiteral("Текст")), QStringLiteral("Имя"), LANG_NEUTRAL,
               QByteArray("named type and name"));
    writer.add(ResourceType::number(10), QStringLiteral("EMPTY"), LANG_NEUTRAL, QByteArray());
    return shellStandIn() + writer.build();
}

QByteArray emptyBook()
{
    PackageWriter writer;
    writer.setEditionId(QStringLiteral("kvq-seed-empty"));
    // No bytes come before this package, so the package starts at offset 0.
    return writer.build();
}

// --- pictures ------------------------------------------------------------------------------------

struct JpegShape {
    // The defaults give a 16 by 16 RGB picture at quality 75, which is the baseline_420 seed.
    int width = 16;
    int height = 16;
    J_COLOR_SPACE space = JCS_RGB;
    bool fullColourResolution = false; // no chroma subsampling
    bool progressive = false;
    bool arithmetic = false;
    bool optimised = false;
    int restartRows = 0;
    int quality = 75;
    bool markers = false; // a comment and an Exif block before the picture
};

QByteArray encodeJpeg(const JpegShape& shape)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    // jpeg_std_error's default error handler exits the process, so no setjmp is needed.
    info.err = jpeg_std_error(&errors); // an encoder error ends the program: the shapes are fixed
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // libjpeg allocates and grows the output buffer itself; out and size hold the result after
    // jpeg_finish_compress, and the buffer is released with free.
    jpeg_mem_dest(&info, &out, &size);
    // Samples per pixel: 1 for grey, 4 for CMYK and 3 for RGB.
    const int components = shape.space == JCS_GRAYSCALE ? 1 : shape.space == JCS_CMYK ? 4 : 3;
    info.image_width = JDIMENSION(shape.width);
    info.image_height = JDIMENSION(shape.height);
    info.input_components = components;
    info.in_color_space = shape.space;
    // jpeg_set_defaults reads in_color_space, so it must come after that is set, and every setting
    // below must come after it.
    jpeg_set_defaults(&info);
    // TRUE limits the quantisation tables to baseline-compatible values.
    jpeg_set_quality(&info, shape.quality, TRUE);
    if (shape.fullColourResolution) {
        // Setting every component's sampling factors to 1 removes chroma subsampling.
        for (int c = 0; c < info.num_components; ++c)
            info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    }
    if (shape.progressive)
        jpeg_simple_progression(&info);
    info.arith_code = shape.arithmetic ? TRUE : FALSE;
    info.optimize_coding = shape.optimised ? TRUE : FALSE;
    info.restart_in_rows = shape.restartRows;
    jpeg_start_compress(&info, TRUE);
    // Extra markers must be written between jpeg_start_compress and the first scanline.
    if (shape.markers) {
        const char comment[] = "seed picture";
        // sizeof - 1 drops the literal's terminating zero.
        jpeg_write_marker(&info, JPEG_COM, reinterpret_cast<const JOCTET*>(comment), sizeof comment - 1);
        const char exif[] = "Exif\0\0II*\0\x08\0\0\0\0\0";
        // sizeof keeps the zero bytes inside the block, which strlen would stop at, and the - 1
        // drops only the final terminator.
        jpeg_write_marker(&info, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(exif), sizeof exif - 1);
    }
    // One row buffer of width × components samples is reused for every scanline.
    std::vector<JSAMPLE> row(std::size_t(shape.width * components));
    while (info.next_scanline < info.image_height) {
        const int y = int(info.next_scanline);
        for (int x = 0; x < shape.width; ++x) {
            for (int c = 0; c < components; ++c)
                row[std::size_t(x * components + c)] = JSAMPLE((x * 37 + y * 11 + c * 80) & 0xFF);
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    // The bytes are copied out before the encoder is destroyed and its buffer freed.
    QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(size));
    jpeg_destroy_compress(&info);
    std::free(out);
    return bytes;
}

std::vector<Seed> pictureSeeds()
{
    // The baseline is kept so the two cut seeds are prefixes of a picture that is also in the
    // corpus: the first 100 bytes of it, and all but its last 60.
    const QByteArray baseline = encodeJpeg({});
    return {
        {"baseline_420.jpg", baseline},
        {"full_colour_resolution.jpg", encodeJpeg({.width = 9, .height = 7, .fullColourResolution = true})},
        {"greyscale.jpg", encodeJpeg({.width = 8, .height = 8, .space = JCS_GRAYSCALE})},
        {"progressive.jpg", encodeJpeg({.width = 17, .height = 9, .progressive = true})},
        {"arithmetic.jpg", encodeJpeg({.width = 12, .height = 12, .arithmetic = true})},
        {"optimised_with_restarts.jpg",
         encodeJpeg({.width = 24, .height = 16, .optimised = true, .restartRows = 1, .quality = 95})},
        {"markers.jpg", encodeJpeg({.width = 8, .height = 8, .markers = true})},
        // the decoder refuses the first two (no RGB for CMYK, no picture) and fills in the third
        {"cmyk.jpg", encodeJpeg({.width = 8, .height = 8, .space = JCS_CMYK})},
        {"cut_in_the_header.jpg", baseline.first(100)},
        {"cut_in_the_scan.jpg", baseline.first(baseline.size() - 60)},
    };
}

// --- the greeting's recording ------------------------------------------------------------------

// Frames of silence: a header, then zeros, which every layer reads as silence. All frames mono.
QByteArray silentFrames(quint8 byte1, quint8 byte2, int frameBytes, int count, QByteArray firstFrameTail = {})
{
    // Each frame is frameBytes long: a four-byte header followed by zeros.
    QByteArray frames;
    for (int i = 0; i < count; ++i) {
        QByteArray frame(frameBytes, '\0');
        frame[0] = char(0xFF);
        frame[1] = char(byte1);
        frame[2] = char(byte2);
        frame[3] = char(0xC0);
        if (i == 0 && !firstFrameTail.isEmpty())
            frame.replace(4, firstFrameTail.size(), firstFrameTail);
        frames += frame;
    }
    return frames;
}

QByteArray bigEndian32(quint32 value)
{
    QByteArray bytes;
    // Most significant byte first: 0x01020304 becomes 01 02 03 04.
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes += char((value >> shift) & 0xFF);
    return bytes;
}

QByteArray id3v2Tag()
{
    // A zero byte and "Greeting" make 9 bytes, so the frame is 4 (id) + 4 (size) + 2 (flags) + 9 =
    // 19 bytes.
    const QByteArray text = QByteArray(1, '\0') + "Greeting";
    const QByteArray frame = "TIT2" + bigEndian32(quint32(text.size())) + QByteArray(2, '\0') + text;
    // The explicit length of 6 keeps the two zero bytes, which a length taken from the terminator
    // would lose.
    QByteArray tag("ID3\x03\x00\x00", 6);
    const auto size = quint32(frame.size()); // below 128: its synchsafe form is itself
    tag += bigEndian32(size);
    return tag + frame;
}

QByteArray id3v1Tag()
{
    QByteArray tag =
        "TAG" + QByteArray("Greeting").leftJustified(30, '\0') + QByteArray(30 + 30 + 4 + 30, '\0');
    return tag + char(12);
}

std::vector<Seed> recordingSeeds()
{
    // MPEG-1 Layer III, 128 kbit/s at 44.1 kHz: 417 bytes a frame; 17 bytes of side information.
    const QByteArray xing = QByteArray(17, '\0') + "Xing" + bigEndian32(1) + bigEndian32(4);
    return {
        {"mpeg1_layer3.mp3", silentFrames(0xFB, 0x90, 417, 4)},
        {"mpeg2_layer3.mp3", silentFrames(0xF3, 0x10, 26, 12)}, // 8 kbit/s at 22.05 kHz
        {"mpeg25_layer3.mp3", silentFrames(0xE3, 0x18, 72, 6)}, // 8 kbit/s at 8 kHz
        {"mpeg1_layer2.mp3", silentFrames(0xFD, 0x14, 96, 6)},  // 32 kbit/s at 48 kHz
        {"mpeg1_layer1.mp3", silentFrames(0xFF, 0x18, 48, 6)},  // 32 kbit/s at 32 kHz
        {"with_crc.mp3", silentFrames(0xF2, 0x10, 26, 8)},      // a checksum after each header
        {"xing_header.mp3", silentFrames(0xFB, 0x90, 417, 5, xing)},
        {"id3_tags.mp3", id3v2Tag() + silentFrames(0xF3, 0x10, 26, 8) + id3v1Tag()},
        // the probe refuses these: no MPEG audio, a frame cut short
        {"not_audio.mp3", QByteArray("[Type]\r\nProektType=Ebook\r\n")},
        {"one_short_frame.mp3", silentFrames(0xFB, 0x90, 417, 1).first(40)},
    };
}

// --- notes ---------------------------------------------------------------------------------------

QByteArray oldNotes(const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += cp1251::encode(line) + "\r\n";
    return bytes;
}

std::vector<Seed> notesSeeds()
{
    // Covers Cyrillic, plain Latin text, an empty line, and punctuation outside ASCII.
    const QStringList lines = {QStringLiteral("Первая заметка"), QStringLiteral("Second note"), QString(),
                               QStringLiteral("Ёлка — «ёж» №5")};
    // Each Cyrillic letter is one byte in Windows-1251, so the undefined byte is inserted between
    // the second and third letters.
    QByteArray undefined = oldNotes({QStringLiteral("Заметка")});
    undefined.insert(2, char(cp1251::undefinedByte));
    const QByteArray utf8 = NotesFile::encode(lines);
    // utf8_cut_in_a_letter ends one byte after the first occurrence of the two-byte sequence,
    // splitting that letter; the two signature seeds put the UTF-8 signature before UTF-8 text and
    // before Windows-1251 text.
    return {
        {"utf8.txt", utf8},
        {"utf8_signature.txt", "\xEF\xBB\xBF" + utf8},
        {"windows1251.txt", oldNotes(lines)},
        {"windows1251_undefined_byte.txt", undefined},
        {"line_ends.txt", QByteArray("one\rtwo\nthree\r\nfour")},
        {"empty_last_lines.txt", QByteArray("note\r\n\r\n\n")},
        {"utf8_cut_in_a_letter.txt", utf8.first(utf8.indexOf("\xD0\xB7") + 1)},
        {"signature_then_windows1251.txt", "\xEF\xBB\xBF" + oldNotes(lines)},
        {"empty.txt", QByteArray()},
    };
}

// --- word index ----------------------------------------------------------------------------------

QByteArray wordIndex(const QStringList& pages)
{
    const PageText text(QString(), QStringLiteral("/book"));
    SearchIndexWriter writer;
    int number = 0;
    for (const QString& page : pages) {
        const PageText::Shown shown = text.shown(cp1251::encode(page));
        // Pages are named P1, P2 and onwards, in the order given.
        writer.addPage(QStringLiteral("P%1").arg(++number), shown.title, shown.text);
    }
    // The smallest blocks the index takes: a small seed is mutated faster.
    return writer.finish(SearchIndexWriter::SmallestBlocks);
}

std::vector<Seed> searchIndexSeeds()
{
    const QByteArray two = wordIndex(
        {QStringLiteral("<title>Чай</title><p>Зелёный чай заваривают водой. За чаем говорили.</p>"),
         QStringLiteral(
             "<title>Самовар</title><p>Из самовара наливали кипяток; ёлочные игрушки в сундуке.</p>")});
    QByteArray otherVersion = two;
    // Changes the byte at offset 8, where the index stores its format version, to one more than
    // the current version.
    otherVersion[8] = char(search_index::version + 1);
    return {
        {"two_pages.index", two},
        {"one_page.index", wordIndex({QStringLiteral("<p>Дорога шла через лес.</p>")})},
        {"no_pages.index", wordIndex({})},
        {"other_version.index", otherVersion},
        {"header_only.index", two.first(search_index::headerSize)},
    };
}

} // namespace

int main(int argc, char** argv)
{
    // Exactly two arguments are required; anything else prints the usage and returns 2.
    if (argc != 3) {
        std::fprintf(stderr, "usage: fuzz_seed_writer <fuzz dir> <editions dir>\n");
        return 2;
    }
    const QString fuzzDir = QString::fromLocal8Bit(argv[1]);
    const QString editionsDir = QString::fromLocal8Bit(argv[2]);
    // The corpora are written one after another, so an Error stops the run with the corpora before
    // it already replaced.
    try {
        writeCorpus(fuzzDir, "package_fuzzer",
                    {{"minimal_edition.book", minimalEditionBook(editionsDir)},
                     {"languages.book", languagesBook()},
                     {"no_entries.book", emptyBook()}});
        writeCorpus(fuzzDir, "jpeg_decoder_fuzzer", pictureSeeds());
        writeCorpus(fuzzDir, "mp3_probe_fuzzer", recordingSeeds());
        writeCorpus(fuzzDir, "notes_file_fuzzer", notesSeeds());
        writeCorpus(fuzzDir, "search_index_fuzzer", searchIndexSeeds());
    } catch (const Error& error) {
        fail(error.text());
    }
    return 0;
}
