#pragma once

#include "EditionFolder.h"

#include <QList>
#include <QString>

namespace kvq::builder {

struct Problem {
    enum class Severity { Warning, Error };
    Severity severity = Severity::Warning;
    QString file; // as the author knows it: the name within the edition folder
    int line = 0; // 0 when the problem is about the file as a whole
    QString text;

    QString toString() const;
};

// Checks an edition folder before it is packed. Errors stop the build; warnings are faults a
// reader would meet in the book (a dead link, a missing picture, text that is not Windows-1251).
class EditionChecker {
public:
    explicit EditionChecker(const EditionFolder& folder) : m_folder(folder) {}

    QList<Problem> check() const;

private:
    void checkPage(int number, QList<Problem>& out) const;
    void checkText(const QString& fileName, const QByteArray& bytes, QList<Problem>& out) const;
    void checkAnnouncedFiles(QList<Problem>& out) const;

    const EditionFolder& m_folder;
};

} // namespace kvq::builder
