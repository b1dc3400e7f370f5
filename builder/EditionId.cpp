/*
 * Reads, checks and proposes edition identifiers. readEditionId takes the first line of edition.id
 * and holds it to the pattern that isValidEditionId checks. suggestEditionId builds a new
 * identifier from a title or folder name through transliterate, shortens it and adds a random
 * hexadecimal suffix, so every suggestion also fits that pattern. Failures to read or to validate
 * raise kvq::Error.
 */
#include "EditionId.h"

#include "core/package/EditionFiles.h"
#include "core/platform/Error.h"
#include "core/viewer/NamePlaceholder.h"

#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace kvq::builder {

namespace {

// Russian as passports and road signs write it in Latin letters, with the letters of Ukrainian and
// Belarusian that Russian lacks.
const QHash<char16_t, QLatin1StringView>& cyrillicLetters()
{
    // The table is built once on first use and returned by reference. Its keys are lower-case
    // only, because transliterate lowers the name before it looks letters up.
    static const QHash<char16_t, QLatin1StringView> letters = {
        {u'а', QLatin1StringView("a")},  {u'б', QLatin1StringView("b")},  {u'в', QLatin1StringView("v")},
        {u'г', QLatin1StringView("g")},  {u'д', QLatin1StringView("d")},  {u'е', QLatin1StringView("e")},
        {u'ё', QLatin1StringView("yo")}, {u'ж', QLatin1StringView("zh")}, {u'з', QLatin1StringView("z")},
        {u'и', QLatin1StringView("i")},  {u'й', QLatin1StringView("y")},  {u'к', QLatin1StringView("k")},
        {u'л', QLatin1StringView("l")},  {u'м', QLatin1StringView("m")},  {u'н', QLatin1StringView("n")},
        {u'о', QLatin1StringView("o")},  {u'п', QLatin1StringView("p")},  {u'р', QLatin1StringView("r")},
        {u'с', QLatin1StringView("s")},  {u'т', QLatin1StringView("t")},  {u'у', QLatin1StringView("u")},
        {u'ф', QLatin1StringView("f")},  {u'х', QLatin1StringView("kh")}, {u'ц', QLatin1StringView("ts")},
        {u'ч', QLatin1StringView("ch")}, {u'ш', QLatin1StringView("sh")}, {u'щ', QLatin1StringView("shch")},
        {u'ъ', QLatin1StringView("")},   {u'ы', QLatin1StringView("y")},  {u'ь', QLatin1StringView("")},
        {u'э', QLatin1StringView("e")},  {u'ю', QLatin1StringView("yu")}, {u'я', QLatin1StringView("ya")},
        {u'і', QLatin1StringView("i")},  {u'ї', QLatin1StringView("yi")}, {u'є', QLatin1StringView("ye")},
        {u'ґ', QLatin1StringView("g")},  {u'ў', QLatin1StringView("u")},
    };
    return letters;
}

// 40 is the upper bound of isValidEditionId's pattern. The suffix takes seven characters, so a
// base of at most 33 keeps the whole id within that bound.
constexpr qsizetype MaxIdLength = 40;
constexpr qsizetype SuffixLength = 7; // "-" and six hexadecimal digits

bool isPlain(char16_t c)
{
    // Only lower-case ASCII letters and digits count, but callers lower the text first, so capital
    // Latin letters pass too.
    return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("cannot read %1: %2").arg(path, f.errorString()));
    return f.readAll();
}

} // namespace

bool isValidEditionId(const QString& id)
{
    static const QRegularExpression pattern(QStringLiteral("^[a-z0-9-]{3,40}$"));
    return pattern.match(id).hasMatch();
}

QString readEditionId(const EditionFolder& folder)
{
    if (!folder.editionIdFile)
        throw Error(QStringLiteral("the edition has no edition.id"));
    const QString id =
        QString::fromLatin1(readFile(folder.editionIdFile->filePath())).section(u'\n', 0, 0).trimmed();
    if (!isValidEditionId(id))
        throw Error(
            QStringLiteral("edition.id holds \"%1\"; an edition id is 3 to 40 characters of a-z, 0-9 and -")
                .arg(id));
    return id;
}

QString transliterate(const QString& name)
{
    QString out;
    // pendingBreak holds back the hyphen until a letter follows. So the result never starts or
    // ends with '-', and a run of spaces and punctuation makes a single one: "Чайная книжка" ->
    // "chaynaya-knizhka".
    bool pendingBreak = false;
    auto put = [&](QStringView letters) {
        if (letters.isEmpty())
            return; // the hard and soft signs: no letter, and no break inside the word either
        if (pendingBreak && !out.isEmpty())
            out += u'-';
        pendingBreak = false;
        out += letters;
    };
    for (const QChar ch : name.toLower()) {
        const char16_t c = ch.unicode();
        if (isPlain(c)) {
            put(QStringView(&c, 1));
        } else if (const auto it = cyrillicLetters().constFind(c); it != cyrillicLetters().cend()) {
            if (it->isEmpty())
                continue;
            put(QString(*it));
        } else {
            // An accented Latin letter keeps its base letter ("é" -> "e"); anything else breaks words.
            QString plain;
            // NFKD splits "é" into "e" and a combining accent, and only the plain parts are kept.
            // A symbol or a space therefore yields nothing and sets a break.
            for (const QChar part : QString(ch).normalized(QString::NormalizationForm_KD)) {
                if (isPlain(part.unicode()))
                    plain += part;
            }
            if (plain.isEmpty())
                pendingBreak = true;
            else
                put(plain);
        }
    }
    return out;
}

QString suggestEditionId(const QString& title, const QString& folderName)
{
    // The title is passed through replaceReaderName with an empty name. The folder name, and then
    // "edition", are used only when the step before yields nothing in Latin letters.
    QString base = transliterate(replaceReaderName(title, QString()));
    if (base.isEmpty())
        base = transliterate(folderName);
    if (base.isEmpty())
        base = QStringLiteral("edition");
    // Shortened at a break between words where one is near enough, so no word is cut in two.
    const qsizetype room = MaxIdLength - SuffixLength;
    // room is 33. Example: a 50-character base whose last hyphen at or before index 33 sits at 20
    // becomes its first 20 characters. With no hyphen from index 16 on, it is cut at 33. Either
    // way it never ends in '-', so the suffix's hyphen is never doubled.
    if (base.size() > room) {
        const qsizetype lastBreak = base.lastIndexOf(u'-', room);
        base = base.left(lastBreak >= room / 2 ? lastBreak : room);
    }
    // The low 24 bits of a random number are printed in base 16 and padded with '0' to six digits,
    // e.g. 0xA3F -> "000a3f".
    return QStringLiteral("%1-%2").arg(base).arg(QRandomGenerator::global()->generate() & 0xFFFFFF, 6, 16,
                                                 QLatin1Char('0'));
}

} // namespace kvq::builder
