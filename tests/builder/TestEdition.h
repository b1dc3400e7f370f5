#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <ostream>

// Findings read as text in a failed test's report.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace kvq::test {

// A small edition that passes every check, written into a temporary folder for a test to spoil one
// thing at a time: settings.ini and advblock.ini with every key, p1.html (greets the reader, shows
// im000, links to p2 on line 5), p2.html (links back), and im000.jpg, a real JPEG. Texts are written
// in Windows-1251 with CR LF line ends, as authors write them.
class TestEdition {
public:
    TestEdition();

    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

    // Writes a text file from UTF-8, as Windows-1251 with CR LF line ends (LF with crlf false).
    void writeText(const QString& name, const QString& text, bool crlf = true) const;
    void writeBytes(const QString& name, const QByteArray& bytes) const;
    void remove(const QString& name) const;
    // p1.html with one more line, line 4, before the picture and the link.
    void addToFirstPage(const QString& line) const;
    // Gives a key of settings.ini (or of advblock.ini) a new value in place, or takes it out (null).
    void setKey(const QString& key, const QString& value,
                const QString& file = QStringLiteral("settings.ini")) const;
    // A real picture from the sample editions.
    void addPicture(const QString& name) const;

    // The checker's findings, as the builder prints them (without the folder's path).
    QStringList check() const;

    static QString firstPage(const QString& extraLine = QString());

private:
    QTemporaryDir m_dir;
};

} // namespace kvq::test
