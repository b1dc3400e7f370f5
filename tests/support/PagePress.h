#pragma once

// A reader's click on an element of a page: the mouse on the widget the engine draws into, as the
// book sees a reader's press (a script's click() is not one). Header-only.

#include <QPoint>
#include <QString>
#include <QTest>
#include <QVariant>
#include <QWebEngineView>
#include <functional>

namespace kvq::test {

// Clicks the element until `done` holds. The engine drops input while it is busy with the page; a
// reader would click again, and so does this, a few times at most. `js` runs a script in the page
// and returns its value.
inline bool pressElement(QWebEngineView& view, const std::function<QVariant(const QString&)>& js,
                         const QString& elementId, const std::function<bool()>& done)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        const QVariantList centre =
            js(QStringLiteral("(e => { e.scrollIntoView({block: 'center'});"
                              " const r = e.getBoundingClientRect();"
                              " return [r.left + r.width / 2, r.top + r.height / 2]; })"
                              "(document.getElementById('%1'))")
                   .arg(elementId))
                .toList();
        QWidget* surface = view.focusProxy();
        if (centre.size() != 2 || !surface)
            return false;
        const qreal zoom = view.zoomFactor();
        const QPoint at(qRound(centre[0].toDouble() * zoom), qRound(centre[1].toDouble() * zoom));
        QTest::mouseMove(surface, at);
        QTest::mouseClick(surface, Qt::LeftButton, {}, at);
        if (QTest::qWaitFor(done, 3000))
            return true;
    }
    return false;
}

} // namespace kvq::test
