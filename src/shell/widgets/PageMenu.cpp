/*
 * Builds the page's right-click menu once, in display order, and keeps a pointer to each action
 * for the accessors. The entry() helper adds each action with its object name and shortcuts. After
 * construction only the setters change the menu: they enable the steps and copying, and retitle
 * the zoom submenu.
 */
#include "shell/widgets/PageMenu.h"

#include <QAction>

namespace kvq {

namespace {

// Adds a titled action to `menu`; with no keys given it gets an empty shortcut list.
QAction* entry(QMenu* menu, const QString& text, const char* name, const QList<QKeySequence>& keys = {})
{
    QAction* action = menu->addAction(text);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcuts(keys);
    return action;
}

} // namespace

PageMenu::PageMenu(QWidget* parent) : QMenu(parent)
{
    setObjectName(QStringLiteral("PopupMenu2"));

    m_back = entry(this, QStringLiteral("Назад"), "pageBack", {QKeySequence(Qt::ALT | Qt::Key_Left)});
    m_forward = entry(this, QStringLiteral("Вперёд"), "pageForward", {QKeySequence(Qt::ALT | Qt::Key_Right)});
    addSeparator();

    // The page copies on Ctrl+C itself; the entry shows the key.
    m_copy = entry(this, QStringLiteral("Копировать"), "pagecopy", {QKeySequence(QKeySequence::Copy)});
    m_copyToNotes = entry(this, QStringLiteral("скопировать в \"заметки\""), "N4");
    addSeparator();
    m_bookmark = entry(this, QStringLiteral("установить закладку на текущей странице"), "N6",
                       {QKeySequence(Qt::CTRL | Qt::Key_B)});
    addSeparator();

    m_findInPage =
        entry(this, QStringLiteral("Найти на странице…"), "findinpage", {QKeySequence(Qt::CTRL | Qt::Key_F)});
    m_searchBook = entry(this, QStringLiteral("Поиск по книге"), "searchbook",
                         {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F)});
    // Made with no title because setZoom() names it; the submenu and its action in this menu each
    // get an object name of their own.
    m_zoomMenu = addMenu(QString());
    m_zoomMenu->setObjectName(QStringLiteral("zoommenu"));
    m_zoomMenu->menuAction()->setObjectName(QStringLiteral("zoom"));
    // Two keys for zooming in, so Ctrl+= works too on layouts where + shares its key with =.
    m_zoomIn = entry(m_zoomMenu, QStringLiteral("Крупнее"), "zoomin",
                     {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    m_zoomOut =
        entry(m_zoomMenu, QStringLiteral("Мельче"), "zoomout", {QKeySequence(Qt::CTRL | Qt::Key_Minus)});
    m_zoomReset = entry(m_zoomMenu, QStringLiteral("Обычный размер"), "zoomreset",
                        {QKeySequence(Qt::CTRL | Qt::Key_0)});
    addSeparator();

    m_printPage =
        entry(this, QStringLiteral("Печать страницы…"), "printpage", {QKeySequence(Qt::CTRL | Qt::Key_P)});
    m_savePdf = entry(this, QStringLiteral("Сохранить страницу в PDF…"), "savepdf");

    // Starting state: nowhere to step, nothing selected, and the zoom titled for 100 per cent,
    // until the window reports the page.
    setSteps(false, false);
    setSelection(false);
    setZoom(100);
}

void PageMenu::setSteps(bool canGoBack, bool canGoForward)
{
    m_back->setEnabled(canGoBack);
    m_forward->setEnabled(canGoForward);
}

void PageMenu::setSelection(bool hasSelection)
{
    m_copy->setEnabled(hasSelection);
}

void PageMenu::setZoom(int percent)
{
    // For example, 125 gives the title "Масштаб: 125 %".
    m_zoomMenu->setTitle(QStringLiteral("Масштаб: %1 %").arg(percent));
}

} // namespace kvq
