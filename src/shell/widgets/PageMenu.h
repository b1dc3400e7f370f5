#pragma once

#include <QMenu>

class QAction;

namespace kvq {

// The menu of a right click in the page: the steps back and forward through the pages seen at the
// top, greyed while there is nowhere to go, then the page's own commands: copying what is selected,
// finding in the page and searching the book, the zoom with its level, the bookmark, printing and
// saving. Each entry shows its key. Every entry of this menu is made here; the main window connects
// them.
class PageMenu : public QMenu {
    Q_OBJECT
public:
    explicit PageMenu(QWidget* parent);

    QAction* back() const { return m_back; }
    QAction* forward() const { return m_forward; }
    QAction* copy() const { return m_copy; }
    QAction* copyToNotes() const { return m_copyToNotes; }
    QAction* findInPage() const { return m_findInPage; }
    QAction* searchBook() const { return m_searchBook; }
    QAction* zoomIn() const { return m_zoomIn; }
    QAction* zoomOut() const { return m_zoomOut; }
    QAction* zoomReset() const { return m_zoomReset; }
    QMenu* zoomMenu() const { return m_zoomMenu; }
    QAction* bookmark() const { return m_bookmark; }
    QAction* printPage() const { return m_printPage; }
    QAction* savePdf() const { return m_savePdf; }

    void setSteps(bool canGoBack, bool canGoForward);
    // "Копировать" is offered while the page has text selected.
    void setSelection(bool hasSelection);
    // The zoom's entry names the page's zoom in per cent.
    void setZoom(int percent);

private:
    QAction* m_back = nullptr;
    QAction* m_forward = nullptr;
    QAction* m_copy = nullptr;
    QAction* m_copyToNotes = nullptr;
    QAction* m_findInPage = nullptr;
    QAction* m_searchBook = nullptr;
    QMenu* m_zoomMenu = nullptr;
    QAction* m_zoomIn = nullptr;
    QAction* m_zoomOut = nullptr;
    QAction* m_zoomReset = nullptr;
    QAction* m_bookmark = nullptr;
    QAction* m_printPage = nullptr;
    QAction* m_savePdf = nullptr;
};

} // namespace kvq
