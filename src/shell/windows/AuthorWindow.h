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

protected:
    void showEvent(QShowEvent* event) override;

private:
    void openSite();
    void writeEmail();
    // Every showing puts the edition's values in again and reads the photo anew.
    void showPhase();
    void showPhoto(const QString& path);

    Dependencies m_deps;

    QWidget* m_panel = nullptr;
    QWidget* m_sideStrip = nullptr;
    QToolButton* m_closeButton = nullptr;
    QLabel* m_authorCaption = nullptr;
    QLabel* m_authorLabel = nullptr;
    QLabel* m_siteCaption = nullptr;
    HoverLabel* m_siteLink = nullptr;
    QLabel* m_emailCaption = nullptr;
    HoverLabel* m_emailLink = nullptr;
    QLabel* m_phoneCaption = nullptr;
    QLabel* m_phoneLabel = nullptr;
    QLabel* m_photo = nullptr;
};

} // namespace kvq
