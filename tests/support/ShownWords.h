#pragma once

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QStringList>
#include <QTabWidget>
#include <QWidget>

namespace kvq::test {

// The texts a reader sees in a window: its title, the captions of its visible labels, buttons,
// groups, tabs and menus (mnemonic marks taken off).
inline QStringList shownTexts(const QWidget& window)
{
    QStringList texts{window.windowTitle()};
    auto add = [&texts](QString text) {
        text.remove(u'&');
        if (!text.trimmed().isEmpty())
            texts << text;
    };
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&window))
            continue;
        if (auto* label = qobject_cast<const QLabel*>(w))
            add(label->text());
        else if (auto* button = qobject_cast<const QAbstractButton*>(w))
            add(button->text());
        else if (auto* group = qobject_cast<const QGroupBox*>(w))
            add(group->title());
        if (auto* tabs = qobject_cast<const QTabWidget*>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                add(tabs->tabText(i));
        }
    }
    if (auto* menu = qobject_cast<const QMenu*>(&window)) {
        for (const QAction* action : menu->actions()) {
            if (!action->isSeparator() && action->isVisible())
                add(action->text());
        }
    }
    return texts;
}

// The words of `texts` in Latin letters that are not among `kept` (names that stay as they are in a
// Russian text: key names, "PDF", a printer's own name): what a reader of a Russian book should not
// meet in the shell's dialogs.
inline QStringList latinWords(const QStringList& texts, const QStringList& kept)
{
    static const QRegularExpression word(QStringLiteral("\\b[A-Za-z]{2,}\\b"));
    static const QStringList alwaysKept = {
        QStringLiteral("PDF"), QStringLiteral("OK"),  QStringLiteral("Ctrl"),     QStringLiteral("Shift"),
        QStringLiteral("Alt"), QStringLiteral("Del"), QStringLiteral("Kavquill"), QStringLiteral("Book")};
    QStringList found;
    for (const QString& text : texts) {
        // Paths and addresses are names, not words.
        if (text.contains(u'/'))
            continue;
        for (auto it = word.globalMatch(text); it.hasNext();) {
            const QString latin = it.next().captured();
            if (!alwaysKept.contains(latin) && !kept.contains(latin))
                found << QStringLiteral("%1 (in «%2»)").arg(latin, text);
        }
    }
    return found;
}

} // namespace kvq::test
