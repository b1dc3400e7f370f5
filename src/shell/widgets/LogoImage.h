#pragma once

#include <QLabel>

namespace kvq {

// A picture that takes clicks (the logo of the main window), and Enter or Space once Tab reached it.
class LogoImage : public QLabel {
    Q_OBJECT
public:
    explicit LogoImage(QWidget* parent = nullptr);

    // Shows a JPEG decoded by the shell's own decoder; a picture that fails to decode leaves it empty.
    void setJpeg(QByteArrayView bytes);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace kvq
