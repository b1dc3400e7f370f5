#pragma once

#include "shell/widgets/ToolWindow.h"

class QLabel;
class QToolButton;

namespace kvq {

class DesktopServices;
class ErrorReporter;
class HoverLabel;
struct Edition;

// The author window: who wrote the edition, their site, mail address and telephone, and their photo
// when the edition has one. The site and the address are links to the desktop's handlers.
class AuthorWindow : public ToolWindow {
    Q_OBJECT
public:
    struct Dependencies {
        const Edition& edition;
        DesktopServices& desktop;
        ErrorReporter& errors;
    };
    explicit AuthorWindow(const Dependencies& deps, QWidget* parent = nullptr);

    static constexpr int PhotoSide = 200;

    void SpeedButton1Click();
    void saitlabelClick();
    void emlabelClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Every showing puts the edition's values in again and reads the photo anew.
    void FormShow();
    void showPhoto(const QString& path);

    Dependencies m_deps;

    QWidget* Panel1 = nullptr;
    QWidget* Panel2 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* authorlabel = nullptr;
    QLabel* Label3 = nullptr;
    HoverLabel* saitlabel = nullptr;
    QLabel* Label4 = nullptr;
    HoverLabel* emlabel = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* tellabel = nullptr;
    QLabel* Image1 = nullptr;
};

} // namespace kvq
