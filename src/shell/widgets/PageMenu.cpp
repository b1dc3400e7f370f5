#include "shell/widgets/PageMenu.h"

#include <QAction>

namespace kvq {

PageMenu::PageMenu(QWidget* parent) : QMenu(parent)
{
    setObjectName(QStringLiteral("PopupMenu2"));

    m_back = addAction(QStringLiteral("Назад"));
    m_back->setObjectName(QStringLiteral("pageBack"));
    m_back->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Left));
    m_forward = addAction(QStringLiteral("Вперёд"));
    m_forward->setObjectName(QStringLiteral("pageForward"));
    m_forward->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Right));
    addSeparator();

    m_copyToNotes = addAction(QStringLiteral("скопировать в \"заметки\""));
    m_copyToNotes->setObjectName(QStringLiteral("N4"));
    addSeparator();
    m_bookmark = addAction(QStringLiteral("установить закладку на текущей странице"));
    m_bookmark->setObjectName(QStringLiteral("N6"));
    m_bookmark->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    addSeparator();

    m_printPage = addAction(QStringLiteral("Печать страницы…"));
    m_printPage->setObjectName(QStringLiteral("printpage"));
    m_printPage->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    m_savePdf = addAction(QStringLiteral("Сохранить страницу в PDF…"));
    m_savePdf->setObjectName(QStringLiteral("savepdf"));

    setSteps(false, false);
}

void PageMenu::setSteps(bool canGoBack, bool canGoForward)
{
    m_back->setEnabled(canGoBack);
    m_forward->setEnabled(canGoForward);
}

} // namespace kvq
