#include "ParsedPage.h"

#include "core/package/Cp1251.h"

#include <QSet>
#include <algorithm>
#include <gumbo.h>
#include <iterator>
#include <memory>
#include <vector>

namespace kvq::builder {

namespace {

// Gumbo reads UTF-8, and reads text a character at a time. Windows-1251 keeps ASCII as it is, and no
// byte above it plays a part in the markup: each run of such bytes (with the spaces and punctuation
// between them: Russian text, mostly) stands in as one ASCII letter, which the parser reads as fast as one
// letter. Offsets in the tree are taken back to the page through the runs, and values holding such bytes are
// read from the page itself.
bool isBetweenWords(char c)
{
    return c == ' ' || c == ',' || c == '.' || c == '!' || c == '?' || c == ';' || c == ':' || c == '-';
}

class StandIn {
public:
    explicit StandIn(QByteArrayView page)
    {
        m_text.reserve(page.size());
        for (qsizetype at = 0; at < page.size();) {
            if (static_cast<unsigned char>(page[at]) < 0x80) {
                m_text.append(page[at++]);
                continue;
            }
            const qsizetype from = at;
            // The letters, and the spaces and punctuation between letters: a sentence of Russian
            // text is one run. (Nothing of the markup the checks read is made of these.)
            for (;;) {
                while (at < page.size() && static_cast<unsigned char>(page[at]) >= 0x80)
                    ++at;
                qsizetype next = at;
                while (next < page.size() && isBetweenWords(page[next]))
                    ++next;
                if (next == at || next == page.size() || static_cast<unsigned char>(page[next]) < 0x80)
                    break;
                at = next;
            }
            m_runs.push_back({m_text.size(), from, at - from});
            m_text.append('x');
        }
    }

    const QByteArray& text() const { return m_text; }

    // The page's offset of an offset in the stand-in text.
    qsizetype pageOffset(qsizetype at) const
    {
        const auto after = std::upper_bound(m_runs.begin(), m_runs.end(), at,
                                            [](qsizetype value, const Run& run) { return value < run.at; });
        if (after == m_runs.begin())
            return at;
        const Run& run = *std::prev(after);
        return at == run.at ? run.from : run.from + run.length + (at - run.at - 1);
    }

private:
    struct Run {
        qsizetype at;     // where its letter stands in the stand-in text
        qsizetype from;   // where the run starts in the page
        qsizetype length; // its bytes in the page
    };
    QByteArray m_text;
    std::vector<Run> m_runs;
};

bool hasHighByte(QByteArrayView bytes)
{
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    }
    return false;
}

struct GumboOutputDeleter {
    void operator()(GumboOutput* output) const { gumbo_destroy_output(&kGumboDefaultOptions, output); }
};

class TreeReader {
public:
    TreeReader(QByteArrayView page, const StandIn& standIn, QList<ParsedPage::Element>& elements,
               QList<ParsedPage::Comment>& comments)
        : m_page(page), m_standIn(standIn), m_elements(elements), m_comments(comments)
    {
    }

    void read(const GumboNode* node)
    {
        switch (node->type) {
        case GUMBO_NODE_DOCUMENT:
            readChildren(node->v.document.children);
            break;
        case GUMBO_NODE_ELEMENT:
        case GUMBO_NODE_TEMPLATE:
            readElement(node->v.element);
            readChildren(node->v.element.children);
            break;
        case GUMBO_NODE_COMMENT:
            m_comments.append({page(node->v.text.start_pos.offset),
                               page(node->v.text.start_pos.offset + node->v.text.original_text.length),
                               text(node->v.text.text)});
            break;
        default:
            break;
        }
    }

private:
    void readChildren(const GumboVector& children)
    {
        for (unsigned i = 0; i < children.length; ++i)
            read(static_cast<const GumboNode*>(children.data[i]));
    }

    void readElement(const GumboElement& element)
    {
        // Elements the parser implied, and the copies it makes of an open formatting element, have
        // no text of their own.
        const qsizetype offset = page(element.start_pos.offset);
        if (element.original_tag.length == 0 || m_seen.contains(offset))
            return;
        m_seen.insert(offset);
        ParsedPage::Element out;
        out.offset = offset;
        out.tag = element.tag == GUMBO_TAG_UNKNOWN
                      ? QString::fromLatin1(element.original_tag.data, qsizetype(element.original_tag.length))
                            .section(u' ', 0, 0)
                            .mid(1)
                            .toLower()
                      : QString::fromLatin1(gumbo_normalized_tagname(element.tag));
        for (unsigned i = 0; i < element.attributes.length; ++i) {
            const auto* a = static_cast<const GumboAttribute*>(element.attributes.data[i]);
            ParsedPage::Attribute attribute;
            attribute.name = QString::fromLatin1(a->name).toLower();
            attribute.offset = page(a->name_start.offset);
            const qsizetype valueAt = page(a->value_start.offset);
            const qsizetype valueLength =
                a->original_value.length
                    ? page(a->value_start.offset + a->original_value.length - 1) + 1 - valueAt
                    : 0;
            QByteArrayView raw;
            if (valueLength > 0 && valueAt >= 0 && valueAt + valueLength <= m_page.size())
                raw = m_page.sliced(valueAt, valueLength);
            attribute.doubleQuoted = raw.startsWith('"');
            if (hasHighByte(raw)) {
                // The letters of the page, not their stand-ins.
                if (raw.size() >= 2 && (raw.front() == '"' || raw.front() == '\'') &&
                    raw.back() == raw.front())
                    raw = raw.sliced(1, raw.size() - 2);
                attribute.value = cp1251::decode(raw);
            } else {
                attribute.value = text(a->value);
            }
            out.attributes.append(attribute);
        }
        m_elements.append(out);
    }

    static QString text(const char* utf8) { return QString::fromUtf8(utf8); }
    qsizetype page(std::size_t standInOffset) const { return m_standIn.pageOffset(qsizetype(standInOffset)); }

    QByteArrayView m_page;
    const StandIn& m_standIn;
    QList<ParsedPage::Element>& m_elements;
    QList<ParsedPage::Comment>& m_comments;
    QSet<qsizetype> m_seen;
};

} // namespace

const ParsedPage::Attribute* ParsedPage::Element::attribute(QStringView name) const
{
    for (const Attribute& a : attributes) {
        if (a.name == name)
            return &a;
    }
    return nullptr;
}

ParsedPage::ParsedPage(QByteArrayView text)
{
    const StandIn standIn(text);
    // The tree is what counts, not the parser's list of what it forgave: keeping none saves time.
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;
    const std::unique_ptr<GumboOutput, GumboOutputDeleter> output(
        gumbo_parse_with_options(&options, standIn.text().constData(), std::size_t(standIn.text().size())));
    if (!output)
        return;
    TreeReader(text, standIn, m_elements, m_comments).read(output->document);
    std::sort(m_elements.begin(), m_elements.end(),
              [](const Element& a, const Element& b) { return a.offset < b.offset; });
    std::sort(m_comments.begin(), m_comments.end(),
              [](const Comment& a, const Comment& b) { return a.begin < b.begin; });
}

bool ParsedPage::inComment(qsizetype offset) const
{
    for (const Comment& c : m_comments) {
        if (offset >= c.begin && offset < c.end)
            return true;
        if (c.begin > offset)
            break;
    }
    return false;
}

} // namespace kvq::builder
