/*
 * Builds the find bar's row of widgets, sends the field's text to the adapter's find, and shows
 * the count that each answer brings back. Every search takes a new number in m_search, and an
 * answer is shown only while its number is still the latest, so a late answer to older text or to
 * a closed bar is dropped. Filters on the view keep the bar along the view's bottom edge, and
 * filters on the field turn Escape into close and Enter into a step.
 */
#include "shell/web/FindBar.h"

#include "shell/web/WebViewAdapter.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QWebEngineView>

namespace kvq {

namespace {

QToolButton* barButton(QWidget* parent, const char* name, const QString& caption, const QString& hint)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(caption);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    // With no focus, a click on a button leaves the keyboard in the field, so Enter still steps
    // through the matches.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

// The bar lies over the bottom of the view, as the view's sibling: a screen reader takes the view
// for the page alone and never looks at widgets inside it.
FindBar::FindBar(QWebEngineView& view, WebViewAdapter& adapter)
    : QWidget(view.parentWidget() ? view.parentWidget() : &view), m_view(&view), m_adapter(adapter)
{
    setObjectName(QStringLiteral("findBar"));
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(240, 240, 240));
    setPalette(colours);

    auto* label = new QLabel(QStringLiteral("Найти:"), this);
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("findField"));
    m_field->setMinimumWidth(240);
    m_field->setClearButtonEnabled(true);
    // The field's own button that empties it has no name of its own.
    for (QToolButton* clear : m_field->findChildren<QToolButton*>())
        clear->setAccessibleName(QStringLiteral("Очистить"));
    label->setBuddy(m_field);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("findCount"));
    m_count->setMinimumWidth(90);
    m_previous =
        barButton(this, "findPrevious", QStringLiteral("▲"), QStringLiteral("Предыдущее совпадение"));
    m_next = barButton(this, "findNext", QStringLiteral("▼"), QStringLiteral("Следующее совпадение"));
    m_close = barButton(this, "findClose", QStringLiteral("✕"), QStringLiteral("Закрыть"));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 3, 8, 3);
    row->addWidget(label);
    row->addWidget(m_field);
    row->addWidget(m_previous);
    row->addWidget(m_next);
    row->addWidget(m_count);
    row->addStretch();
    row->addWidget(m_close);

    // Each edit searches again, forward, so the count follows the text as it is typed.
    connect(m_field, &QLineEdit::textChanged, this, [this] { find(false); });
    connect(m_previous, &QToolButton::clicked, this, &FindBar::findPrevious);
    connect(m_next, &QToolButton::clicked, this, &FindBar::findNext);
    connect(m_close, &QToolButton::clicked, this, &FindBar::close);
    // A new page has none of the old marks: they are made again there.
    connect(&m_adapter, &WebViewAdapter::loadFinished, this, [this] {
        // The search is repeated only while the bar shows and holds text; an empty field has
        // nothing to mark.
        if (isVisible() && !m_field->text().isEmpty())
            find(false);
    });
    m_field->installEventFilter(this);
    view.installEventFilter(this);
    hide();
}

// A count of zero or below reads "Не найдено"; an active match of 3 in a count of 12 reads "3 из
// 12".
QString FindBar::countCaption(int active, int count)
{
    if (count <= 0)
        return QStringLiteral("Не найдено");
    return QStringLiteral("%1 из %2").arg(active).arg(count);
}

QString FindBar::countText() const
{
    return m_count->text();
}

void FindBar::open()
{
    placeOverView();
    show();
    raise();
    m_field->setFocus(Qt::ShortcutFocusReason);
    m_field->selectAll();
    if (!m_field->text().isEmpty())
        find(false);
}

void FindBar::close()
{
    if (!isVisible())
        return;
    hide();
    // Bumping the number drops any answer still on its way, so the count stays empty after the bar
    // hides.
    ++m_search;
    m_adapter.find(QString(), false, {});
    m_count->clear();
    if (m_view)
        m_view->setFocus(Qt::OtherFocusReason);
}

void FindBar::find(bool backward)
{
    const QString text = m_field->text();
    // The number is taken before the empty check, so emptying the field also outdates answers to
    // the text it held.
    const quint64 search = ++m_search;
    if (text.isEmpty()) {
        m_adapter.find(QString(), false, {});
        m_count->clear();
        return;
    }
    // The QPointer lets an answer that arrives after the bar is gone be ignored instead of
    // touching freed widgets.
    m_adapter.find(text, backward, [self = QPointer<FindBar>(this), search](int active, int count) {
        if (self && self->m_search == search)
            self->showCount(active, count);
    });
}

void FindBar::showCount(int active, int count)
{
    m_count->setText(countCaption(active, count));
}

void FindBar::placeOverView()
{
    if (!m_view)
        return;
    const int height = sizeHint().height();
    // As the view's child, the bar uses the view's own coordinates, so the corner is the origin.
    // As a sibling, it uses the view's position in their shared parent. For a view of 600 by 400
    // at (0, 40) and a bar 30 high, the bar goes to y = 40 + 400 - 30 = 410, 600 wide.
    const QPoint corner = parentWidget() == m_view ? QPoint() : m_view->pos();
    setGeometry(corner.x(), corner.y() + m_view->height() - height, m_view->width(), height);
}

bool FindBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        placeOverView();
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            close();
            // The key is consumed, so Escape does not reach the field or the window behind it.
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Shift steps backward; Enter alone steps forward.
            find(key->modifiers() & Qt::ShiftModifier);
            return true;
        }
    }
    // Resize and move events on the view still go on to the view after the bar has been placed.
    return QWidget::eventFilter(watched, event);
}

} // namespace kvq
