/*
 * A clickable QLabel picture: clicked() comes from a left-button release over it or, through
 * FocusRing, from the keyboard, and setJpeg() shows bytes decoded by platform::decodeJpeg.
 */
#include "shell/widgets/LogoImage.h"

#include "core/platform/JpegDecoder.h"
#include "shell/widgets/FocusRing.h"

#include <QMouseEvent>

namespace kvq {

LogoImage::LogoImage(QWidget* parent) : QLabel(parent)
{
    setCursor(Qt::PointingHandCursor);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    FocusRing::attach(this, [this] { emit clicked(); });
}

void LogoImage::setJpeg(QByteArrayView bytes)
{
    setPixmap(QPixmap::fromImage(platform::decodeJpeg(bytes)));
}

void LogoImage::mouseReleaseEvent(QMouseEvent* event)
{
    // Only a release still inside the picture counts, so a press dragged off it clicks nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

} // namespace kvq
