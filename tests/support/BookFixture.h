#pragma once

#include <QString>
#include <QTemporaryDir>

namespace kvq::test {

// Builds an edition folder of editions/ into a book file the way the builder does (the shell part
// is a few stand-in bytes: the tests run the shell in their own process and only read the package).
class BookFixture {
public:
    explicit BookFixture(const QString& edition);

    const QString& path() const { return m_path; }

private:
    QTemporaryDir m_dir;
    QString m_path;
};

// Stores a reader name, so a test's shell does not open the first-run dialog.
void storeReaderName(const QString& name);

} // namespace kvq::test
