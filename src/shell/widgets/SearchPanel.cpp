/*
 * Builds the book's search panel over the page area and drives it. Each edit restarts a 300 ms
 * single-shot timer; its timeout or Enter runs search(). search() records the query and either
 * answers at once or waits for BookSearch::ready, which calls showResults() with the recorded
 * query. Results go into a SearchResultsModel drawn by SearchResultDelegate. A click or Enter on a
 * row hides the panel and emits hitChosen. Event filters on the page area and the list keep the
 * panel placed on resize and turn Enter into a choice. Every command goes through the shared
 * ErrorReporter.
 */
#include "shell/widgets/SearchPanel.h"

#include "core/viewer/BookSearch.h"
#include "shell/widgets/ControlBuilders.h"
#include "shell/widgets/GuardedCommands.h"
#include "shell/widgets/SearchResultDelegate.h"
#include "shell/widgets/SearchResultsModel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace kvq {

namespace {
// Widest the panel gets and its gap from the page area's edges, in pixels; placeInPageArea()
// narrows it when the area is smaller.
constexpr int Width = 460;
constexpr int Margin = 8;
constexpr int StripHeight = 30;
const QColor StatusText(64, 64, 64);
} // namespace

SearchPanel::SearchPanel(BookSearch* search, ErrorReporter& errors, QWidget* pageArea)
    : QFrame(pageArea), m_search(search), m_errors(errors)
{
    setObjectName(QStringLiteral("searchpanel"));
    setAccessibleName(QStringLiteral("Поиск по книге"));
    // As a child of the panel, the search object is deleted with it.
    m_search->setParent(this);
    // White as the book's bottom bar, edged in the chrome's green.
    controls::setBackground(this, Qt::white);
    QPalette edge = palette();
    edge.setColor(QPalette::WindowText, controls::Green);
    setPalette(edge);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);

    auto* strip = new QFrame(this);
    strip->setObjectName(QStringLiteral("searchstrip"));
    controls::setBackground(strip, controls::Green);
    strip->setFixedHeight(StripHeight);
    auto* caption = controls::label(strip, QStringLiteral("searchcaption"), QStringLiteral("Поиск по книге"),
                                    {}, controls::face(QStringLiteral("Tahoma"), 13, true), Qt::white);
    auto* close =
        controls::pictureButton(strip, QStringLiteral("searchclose"), QStringLiteral(":/pictures/close.svg"),
                                {16, 16}, {0, 0, 26, 26}, QStringLiteral("Закрыть поиск"));
    close->setAccessibleName(QStringLiteral("Закрыть поиск"));
    auto* stripRow = new QHBoxLayout(strip);
    stripRow->setContentsMargins(8, 2, 2, 2);
    stripRow->addWidget(caption);
    stripRow->addStretch(1);
    stripRow->addWidget(close);

    m_query = new QLineEdit(this);
    m_query->setObjectName(QStringLiteral("searchquery"));
    m_query->setAccessibleName(QStringLiteral("Что искать в книге"));
    m_query->setPlaceholderText(QStringLiteral("Слово, «фраза» или начало слова*"));
    m_query->setFont(controls::face(QStringLiteral("Verdana"), 12));
    m_query->setClearButtonEnabled(true);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("searchstatus"));
    m_status->setAccessibleName(QStringLiteral("Итог поиска"));
    // Plain text, so a query or notice is never read as markup.
    m_status->setTextFormat(Qt::PlainText);
    m_status->setWordWrap(true);
    m_status->setFont(controls::face(QStringLiteral("Verdana"), 11));
    controls::setTextColour(m_status, StatusText);
    // The model reads pages from the same search object that answers find().
    m_model = new SearchResultsModel(*m_search, this);
    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("searchresults"));
    m_list->setAccessibleName(QStringLiteral("Найденные страницы"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new SearchResultDelegate(m_list));
    // Rows of one height: the list never reads pages it does not show, however many were found.
    m_list->setUniformItemSizes(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setFrameShape(QFrame::NoFrame);
    controls::setBackground(m_list->viewport(), Qt::white);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(8, 8, 8, 4);
    body->setSpacing(6);
    body->addWidget(m_query);
    body->addWidget(m_status);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    column->addWidget(strip);
    column->addLayout(body);
    column->addWidget(m_list, 1);
    // Tab goes from the query to the list, then to the cross.
    controls::setTabChain({m_query, m_list, close});

    // Searching waits for a pause in the typing, or for Enter.
    m_typingPause.setSingleShot(true);
    m_typingPause.setInterval(300);
    connectCommand(m_errors, &m_typingPause, &QTimer::timeout, this, &SearchPanel::search);
    // textEdited comes only from the reader's own edits. Each one restarts the pause, so a search
    // runs 300 ms after the last keystroke.
    connect(m_query, &QLineEdit::textEdited, &m_typingPause, qOverload<>(&QTimer::start));
    connectCommand(m_errors, m_query, &QLineEdit::returnPressed, this, &SearchPanel::search);
    connectCommand(m_errors, m_search, &BookSearch::ready, this, &SearchPanel::showResults);
    // A click or Enter on a row; a double click is no second choice.
    connectCommand(m_errors, m_list, &QListView::clicked, this, &SearchPanel::choose);
    // Enter on the list is caught in eventFilter(), since clicked comes only from the mouse.
    m_list->installEventFilter(this);
    connect(close, &QToolButton::clicked, this, &SearchPanel::closeByReader);

    // The page area's resizes are watched so the panel keeps its corner.
    pageArea->installEventFilter(this);
    hide();
}

void SearchPanel::open()
{
    // Placed before it is shown, so it first appears where it belongs; raise() keeps it above the
    // page area's other children.
    placeInPageArea();
    show();
    raise();
    m_query->setFocus();
    m_query->selectAll();
    // If the scan is not ready when the reader searches, search() shows "Поиск…" and the ready
    // signal brings the answer.
    m_search->prepare();
}

void SearchPanel::showStatus(const QString& text)
{
    // Why the index is not used comes first, once the reader searches at all.
    const QString notice = m_search->notice();
    // Notice "N" with text "T" gives "N\nT"; an empty text leaves the notice alone, and an empty
    // notice leaves the text alone.
    m_status->setText(notice.isEmpty() ? text : text.isEmpty() ? notice : notice + u'\n' + text);
    // An empty status is hidden, so it leaves no blank gap between the query and the list.
    m_status->setVisible(!m_status->text().isEmpty());
}

void SearchPanel::search()
{
    m_typingPause.stop();
    // Kept before the readiness check, so showResults() later answers the query last asked, even
    // if the field has changed since.
    m_searched = m_query->text();
    if (!m_search->isReady()) {
        showStatus(QStringLiteral("Поиск…"));
        return; // the answer follows when the scan is ready
    }
    showResults();
}

void SearchPanel::showResults()
{
    // m_searched is null until search() first runs, so readiness reached after open() alone shows
    // only the index notice.
    if (m_searched.isNull()) {
        showStatus({}); // ready before anything was asked: only what the reader must know of the index
        return;
    }
    // A blank or whitespace-only query empties the list instead of being passed to find().
    if (m_searched.trimmed().isEmpty()) {
        m_model->clear();
        showStatus({});
        return;
    }
    m_model->setResults(m_search->find(m_searched), m_searched);
    const int pages = m_model->rowCount();
    showStatus(pages == 0 ? QStringLiteral("Ничего не найдено")
                          : QStringLiteral("Найдено страниц: %1").arg(pages));
    // The best page is made current, so Down from the query and then Enter opens it.
    if (pages > 0)
        m_list->setCurrentIndex(m_model->index(0));
}

void SearchPanel::choose(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    // The row is read before hiding; hiding first keeps the panel off the page that opens at the
    // hit.
    const SearchResultsModel::Row row = m_model->row(index.row());
    hide();
    emit hitChosen(row.page, row.snippet.hitText, row.snippet.sameTextBefore);
}

void SearchPanel::closeByReader()
{
    hide();
    emit closed();
}

void SearchPanel::placeInPageArea()
{
    const QWidget* area = parentWidget();
    // For a 800×600 area: width 460, height max(160, 360) = 360, placed at x 332, y 8. For
    // 300×200: width 284, height 160, capped by 200 − 16 = 184.
    const int width = std::min(Width, area->width() - 2 * Margin);
    const int height = std::max(160, area->height() * 3 / 5);
    setGeometry(area->width() - width - Margin, Margin, width, std::min(height, area->height() - 2 * Margin));
}

bool SearchPanel::eventFilter(QObject* watched, QEvent* event)
{
    // Only while shown; open() places the panel anyway.
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        placeInPageArea();
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Runs choose() through the same error guard as the signal connections. Returning true
            // keeps the list from handling Enter itself.
            guardedCommand(m_errors, this, &SearchPanel::choose)(m_list->currentIndex());
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void SearchPanel::keyPressEvent(QKeyEvent* event)
{
    // Escape goes through closeByReader(), so closed() tells the window to drop what it marked;
    // choosing a hit does not emit it.
    if (event->key() == Qt::Key_Escape) {
        closeByReader();
        return;
    }
    // Down in the query moves to the list, where showResults() has already made the best page
    // current.
    if ((event->key() == Qt::Key_Down) && m_query->hasFocus()) {
        m_list->setFocus();
        return;
    }
    QFrame::keyPressEvent(event);
}

} // namespace kvq
