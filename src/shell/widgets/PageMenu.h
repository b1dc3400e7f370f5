#pragma once

#include <QMenu>

class QAction;

namespace kvq {

// The menu of a right click in the page: the steps back and forward through the pages seen at the
// top, greyed while there is nowhere to go, then the page's own commands. Every entry of this menu
// is made here; the main window connects them.
class PageMenu : public QMenu {
    Q_OBJECT
public:
    explicit PageMenu(QWidget* parent);

    QAction* back() const { return m_back; }
    QAction* forward() const { return m_forward; }
    QAction* copyToNotes() const { return m_copyToNotes; }
    QAction* bookmark() const { return m_bookmark; }
    QAction* printPage() const { return m_printPage; }
    QAction* savePdf() const { return m_savePdf; }

    void setSteps(bool canGoBack, bool canGoForward);

private:
    QAction* m_back = nullptr;
    QAction* m_forward = nullptr;
    QAction* m_copyToNotes = nullptr;
    QAction* m_bookmark = nullptr;
    QAction* m_printPage = nullptr;
    QAction* m_savePdf = nullptr;
};

} // namespace kvq
