#include "shell/widgets/ControlBuilders.h"

#include "shell/platform/OffscreenWindows.h"
#include "shell/widgets/FlatButton.h"

#include <QFontMetrics>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QQuickWidget>
#include <QTextDocument>
#include <QToolButton>

namespace kvq::controls {

QFont face(const QString& family, int pixels, bool bold)
{
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

void holdMarks(QLabel* label)
{
    // The letters whose marks stand highest above the capitals, and those that reach lowest.
    static const QString highest = QStringLiteral("ЁЙЇÅÉÊÖŸ");
    static const QString lowest = QStringLiteral("ДЦЩдцщрубgjpqyÇ");
    const QFontMetrics metrics(label->font());
    int top = 0;
    for (QChar letter : highest)
        top = qMin(top, metrics.boundingRect(letter).top());
    int bottom = 0;
    for (QChar letter : lowest)
        bottom = qMax(bottom, metrics.boundingRect(letter).bottom());
    // boundingRect's rows are counted from the baseline, upward negative; bottom() is the last row.
    // A label draws its text clipped to its contents, and its line centred in them: the same room
    // above and below the face's line keeps the line in the middle and the marks inside.
    const int room = qMax(qMax(0, -top - metrics.ascent()), qMax(0, bottom + 1 - metrics.descent()));
    label->setMinimumHeight(metrics.height() + 2 * room);
}

void setTextColour(QWidget* control, const QColor& colour)
{
    QPalette palette = control->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::ButtonText, colour);
    control->setPalette(palette);
}

void setHint(QWidget* control, const QString& text)
{
    // A screen reader reads the hint as the control's description, always as plain text.
    control->setAccessibleDescription(text);
    if (!Qt::mightBeRichText(text)) {
        control->setToolTip(text); // shown as it is already
        return;
    }
    control->setToolTip(QStringLiteral("<p style=\"white-space:pre\">") + text.toHtmlEscaped() +
                        QStringLiteral("</p>"));
}

void showElided(QLabel* label, const QString& text, int width)
{
    const QString shown = label->fontMetrics().elidedText(text, Qt::ElideRight, width);
    label->setText(shown);
    setHint(label, shown == text ? QString() : text);
    label->adjustSize();
}

void setBackground(QWidget* control, const QColor& colour)
{
    control->setAutoFillBackground(true);
    QPalette palette = control->palette();
    palette.setColor(QPalette::Window, colour);
    control->setPalette(palette);
}

QFrame* panel(QWidget* parent, const QString& name, const QColor& colour, QRect place, bool bevel)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    setBackground(frame, colour);
    if (bevel) {
        frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
        frame->setLineWidth(1);
    }
    frame->setGeometry(place);
    return frame;
}

QToolButton* pictureButton(QWidget* parent, const QString& name, const QString& picture, QSize pictureSize,
                           QRect place, const QString& hint)
{
    auto* button = new FlatButton(parent);
    button->setObjectName(name);
    button->setIcon(QIcon(picture));
    button->setIconSize(pictureSize);
    button->setGeometry(place);
    setHint(button, hint);
    return button;
}

QToolButton* textButton(QWidget* parent, const QString& name, const QString& caption, QRect place,
                        const QFont& font, const QColor& colour)
{
    auto* button = new FlatButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    button->setFont(font);
    setTextColour(button, colour);
    button->setGeometry(place);
    return button;
}

void composeThroughOpenGl(QWidget* window)
{
    auto* surfaceKind = new QQuickWidget(window);
    surfaceKind->setObjectName(QStringLiteral("surfacekind"));
    surfaceKind->setFocusPolicy(Qt::NoFocus);
    surfaceKind->setAttribute(Qt::WA_TransparentForMouseEvents);
    surfaceKind->hide();
    platform::keepOffscreenWindowUnlisted(surfaceKind);
}

void setTabChain(const QList<QWidget*>& controls)
{
    QWidget* previous = nullptr;
    for (QWidget* control : controls) {
        if (previous)
            QWidget::setTabOrder(previous, control);
        previous = control;
    }
}

} // namespace kvq::controls
