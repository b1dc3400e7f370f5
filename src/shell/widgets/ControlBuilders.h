#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QList>
#include <QRect>
#include <QString>

class QFrame;
class QToolButton;
class QWidget;

namespace kvq::controls {

// The controls the side windows are made of, as their designs describe them: coloured panels with
// or without a bevel, labels in a given face and colour, flat buttons. Each control is named after
// its design name, so a window's parts can be found by it.

inline const QColor Green(145, 196, 0);

QFont face(const QString& family, int pixels, bool bold = false);

void setTextColour(QWidget* control, const QColor& colour);

// Fills the control's background with the colour.
void setBackground(QWidget* control, const QColor& colour);

// A panel in one colour; with a bevel, a raised edge of 1 pixel round it.
QFrame* panel(QWidget* parent, const QString& name, const QColor& colour, QRect place, bool bevel = false);

// Gives the label's line box the room its face's glyphs need beyond the face's ascent and descent:
// some faces (the Tahoma-compatible one among them) draw the marks of capitals such as Ё and Й above
// the ascent they declare, and a label sized to that ascent cuts the marks off. The label's top stays
// at its design place and its line comes down by the room above it, as where the face's own ascent
// holds the marks.
void holdMarks(QLabel* label);

// A label at its design place, sized to its text; of any label class (a plain one by default).
// Its text is shown as it is, never read as markup: labels show the edition's texts with the
// reader's name in them. Its line box holds every mark of its letters (holdMarks).
template <typename Label = QLabel>
Label* label(QWidget* parent, const QString& name, const QString& text, QPoint at, const QFont& font,
             const QColor& colour)
{
    auto* control = new Label(text, parent);
    control->setTextFormat(Qt::PlainText);
    control->setObjectName(name);
    control->setFont(font);
    holdMarks(control);
    setTextColour(control, colour);
    control->move(at);
    control->adjustSize();
    return control;
}

// Sets the control's hint so that it shows `text` as it is. A hint is read as markup whenever it
// looks like some, and a hint may hold the reader's name: such a text goes in as a paragraph with
// its characters escaped and its white space kept. The hint is the control's description to a
// screen reader as well.
void setHint(QWidget* control, const QString& text);

// Shows the text in the label, cut to `width` pixels with "…" when it is longer; a cut text is
// shown whole in the label's hint.
void showElided(QLabel* label, const QString& text, int width);

// A flat button showing a picture of the given size. Flat buttons are reached with Tab and pressed
// with Enter or Space (FlatButton).
QToolButton* pictureButton(QWidget* parent, const QString& name, const QString& picture, QSize pictureSize,
                           QRect place, const QString& hint = {});

// A flat button showing a caption.
QToolButton* textButton(QWidget* parent, const QString& name, const QString& caption, QRect place,
                        const QFont& font, const QColor& colour);

// Makes `window` a window composed through OpenGL from its first moment, as a window that holds a
// page view must be. A window that learns so only when the view's drawing surface arrives is made
// anew on the screen: it vanishes and comes back, and loses the pointer and its place among the
// windows. The surface is an empty, hidden one of the same kind.
void composeThroughOpenGl(QWidget* window);

// Tab goes from each control to the next, in the order given; Shift+Tab goes back.
void setTabChain(const QList<QWidget*>& controls);

} // namespace kvq::controls
