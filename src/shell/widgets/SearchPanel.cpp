#include "shell/widgets/SearchPanel.h"

#include "core/viewer/BookSearch.h"
#include "core/viewer/SearchFolding.h"
#include "shell/widgets/GuardedCommands.h"
#include "shell/widgets/SearchResultsModel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QToolButton>
#include <QVBoxLayout>

namespace kvq {

namespace {
constexpr int Width = 460;
constexpr int Margin = 8;
} // namespace

SearchPanel::SearchPanel(BookSearch* search, ErrorReporter& errors, QWidget* pageArea)
    : QFrame(pageArea), m_search(search), m_errors(errors)
{
    setObjectName(QStringLiteral("searchpanel"));
    m_search->setParent(this);
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setAutoFillBackground(true);

    m_query = new QLineEdit(this);
    m_query->setObjectName(QStringLiteral("searchquery"));
    m_query->setPlaceholderText(QStringLiteral("Поиск по книге"));
    m_query->setClearButtonEnabled(true);
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("searchclose"));
    close->setText(QStringLiteral("×"));
    close->setAutoRaise(true);
    close->setToolTip(QStringLiteral("Закрыть поиск"));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("searchstatus"));
    m_model = new SearchResultsModel(*m_search, this);
    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("searchresults"));
    m_list->setModel(m_model);
    m_list->setUniformItemSizes(true); // a common word gives thousands of rows
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto* top = new QHBoxLayout;
    top->addWidget(m_query, 1);
    top->addWidget(close);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    column->addLayout(top);
    column->addWidget(m_status);
    column->addWidget(m_list, 1);

    // Searching waits for a pause in the typing, or for Enter.
    m_typingPause.setSingleShot(true);
    m_typingPause.setInterval(300);
    connectCommand(m_errors, &m_typingPause, &QTimer::timeout, this, &SearchPanel::search);
    connect(m_query, &QLineEdit::textEdited, &m_typingPause, qOverload<>(&QTimer::start));
    connectCommand(m_errors, m_query, &QLineEdit::returnPressed, this, &SearchPanel::search);
    connectCommand(m_errors, m_search, &BookSearch::ready, this, &SearchPanel::showResults);
    // A click or Enter on a row; a double click is no second choice.
    connectCommand(m_errors, m_list, &QListView::clicked, this, &SearchPanel::choose);
    m_list->installEventFilter(this);
    connect(close, &QToolButton::clicked, this, &QWidget::hide);

    pageArea->installEventFilter(this);
    hide();
}

void SearchPanel::open()
{
    placeInPageArea();
    show();
    raise();
    m_query->setFocus();
    m_query->selectAll();
    m_search->prepare();
}

void SearchPanel::search()
{
    m_typingPause.stop();
    m_searched = m_query->text();
    if (!m_search->isReady()) {
        m_status->setText(QStringLiteral("Поиск…"));
        return; // the answer follows when the index is ready
    }
    showResults();
}

void SearchPanel::showResults()
{
    if (m_searched.isNull())
        return; // the index was built before anything was asked
    const QString query = search::normalisedQuery(m_searched);
    m_model->setResults(m_search->find(query), query.size());
    if (query.isEmpty())
        m_status->clear();
    else if (m_model->rowCount() == 0)
        m_status->setText(QStringLiteral("Ничего не найдено"));
    else
        m_status->setText(
            QStringLiteral("Найдено: %1, страниц: %2").arg(m_model->rowCount()).arg(m_model->pageCount()));
    if (m_model->rowCount() > 0)
        m_list->setCurrentIndex(m_model->index(0));
}

void SearchPanel::choose(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    const SearchResultsModel::Row row = m_model->row(index.row());
    emit hitChosen(row.page, row.context.hitText, row.context.sameTextBefore);
}

void SearchPanel::placeInPageArea()
{
    const QWidget* area = parentWidget();
    const int width = std::min(Width, area->width() - 2 * Margin);
    const int height = std::max(120, area->height() * 3 / 5);
    setGeometry(area->width() - width - Margin, Margin, width, std::min(height, area->height() - 2 * Margin));
}

bool SearchPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        placeInPageArea();
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            guardedCommand(m_errors, this, &SearchPanel::choose)(m_list->currentIndex());
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void SearchPanel::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    if ((event->key() == Qt::Key_Down) && m_query->hasFocus()) {
        m_list->setFocus();
        return;
    }
    QFrame::keyPressEvent(event);
}

} // namespace kvq
