/*
 * Records, for each section of a cp1251 settings text, the line number of the first occurrence of
 * each key. Section and key names are case-folded, so keyLine ignores case when it looks them up
 * in the map built by fromBytes.
 */
#include "ProfileLines.h"

#include "core/package/Cp1251.h"

namespace kvq::builder {

namespace {

QStringView trimBlanks(QStringView text)
{
    while (!text.isEmpty() && (text.front() == u' ' || text.front() == u'\t'))
        text = text.sliced(1);
    while (!text.isEmpty() && (text.back() == u' ' || text.back() == u'\t'))
        text.chop(1);
    return text;
}

QString fold(QStringView name)
{
    return name.toString().toCaseFolded();
}

} // namespace

ProfileLines ProfileLines::fromBytes(QByteArrayView bytes)
{
    ProfileLines lines;
    const QString text = cp1251::decode(bytes);
    std::map<QString, int>* section = nullptr;
    int number = 0;
    qsizetype lineStart = 0;
    // The <= still yields a last line when the text does not end in a line break, and one empty
    // line for an empty text.
    while (lineStart <= text.size()) {
        ++number;
        qsizetype lineEnd = lineStart;
        while (lineEnd < text.size() && text[lineEnd] != u'\r' && text[lineEnd] != u'\n')
            ++lineEnd;
        const QStringView line = trimBlanks(QStringView(text).sliced(lineStart, lineEnd - lineStart));
        lineStart = lineEnd + 1;
        // A \r\n pair counts as one break, and a lone \r or \n also ends a line, so line numbers
        // match the text.
        if (lineEnd + 1 < text.size() && text[lineEnd] == u'\r' && text[lineEnd + 1] == u'\n')
            ++lineStart;

        if (line.isEmpty() || line.front() == u';')
            continue;
        if (line.front() == u'[') {
            const qsizetype close = line.indexOf(u']');
            const QStringView name = trimBlanks(close < 0 ? line.sliced(1) : line.sliced(1, close - 1));
            const auto [it, inserted] = lines.m_sections.try_emplace(fold(name));
            // A repeated section name sets section to null, so its keys are skipped until the next
            // new section, and the first section of that name wins.
            section = inserted ? &it->second : nullptr;
            continue;
        }
        if (!section)
            continue;
        const qsizetype equals = line.indexOf(u'=');
        section->try_emplace(fold(trimBlanks(equals < 0 ? line : line.first(equals))), number);
    }
    return lines;
}

int ProfileLines::keyLine(QStringView section, QStringView key) const
{
    const auto s = m_sections.find(fold(section));
    if (s == m_sections.end())
        return 0;
    const auto k = s->second.find(fold(key));
    return k == s->second.end() ? 0 : k->second;
}

} // namespace kvq::builder
