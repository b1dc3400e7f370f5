#pragma once

#include <QString>
#include <memory>

namespace kvq {

class OfficeAttachments;
class ShellApplication;
class TForm1;
class TmemoForm;
class TForm3;
class TForm4;
class Tmultform;

// One running book: its package, the reader's state, the run's state and the five windows, made in
// their order (the main window first, its create phase inside). Raises kvq::Error when the book file
// holds no readable package.
class Shell {
public:
    Shell(ShellApplication& app, const QString& bookPath);
    ~Shell();

    // Makes the main window visible: its show phase runs.
    void show();

    TForm1& form1() const;
    TmemoForm& memoForm() const;
    TForm3& form3() const;
    TForm4& form4() const;
    Tmultform& multform() const;
    const struct RunState& state() const;
    OfficeAttachments& office() const;

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

} // namespace kvq
