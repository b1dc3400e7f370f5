#pragma once

#include <QAccessibleWidget>

namespace kvq {

class HoverLabel;

// A label the reader presses, as a screen reader should present it: a link or a button (its role),
// named by its text unless it has a name of its own, with its description, and pressed by the
// screen reader's action as by a click or Enter.
class PressableLabelAccessible : public QAccessibleWidget {
public:
    explicit PressableLabelAccessible(HoverLabel* label);

    QAccessible::Role role() const override;
    QString text(QAccessible::Text t) const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

    // Installs, once, the answer for every such label.
    static void offer();

private:
    HoverLabel* label() const;
};

} // namespace kvq
