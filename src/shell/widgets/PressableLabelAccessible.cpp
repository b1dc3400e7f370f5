#include "shell/widgets/PressableLabelAccessible.h"

#include "shell/widgets/HoverLabel.h"

namespace kvq {

namespace {

QAccessibleInterface* pressableLabel(const QString&, QObject* object)
{
    auto* label = qobject_cast<HoverLabel*>(object);
    return label ? new PressableLabelAccessible(label) : nullptr;
}

} // namespace

PressableLabelAccessible::PressableLabelAccessible(HoverLabel* label)
    : QAccessibleWidget(label, QAccessible::Link)
{
}

// Asked each time: the window may tell the label what it is after a screen reader first met it.
QAccessible::Role PressableLabelAccessible::role() const
{
    return label()->pressRole();
}

HoverLabel* PressableLabelAccessible::label() const
{
    return static_cast<HoverLabel*>(widget());
}

QString PressableLabelAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Name) {
        const QString own = widget()->accessibleName();
        return own.isEmpty() ? label()->text() : own;
    }
    return QAccessibleWidget::text(t);
}

QStringList PressableLabelAccessible::actionNames() const
{
    return {pressAction()};
}

void PressableLabelAccessible::doAction(const QString& actionName)
{
    if (actionName == pressAction())
        label()->press();
}

QStringList PressableLabelAccessible::keyBindingsForAction(const QString& /*actionName*/) const
{
    return {};
}

void PressableLabelAccessible::offer()
{
    // The toolkit keeps one list of such answers for the application: this one goes in once.
    static const bool installed = [] {
        QAccessible::installFactory(&pressableLabel);
        return true;
    }();
    Q_UNUSED(installed)
}

} // namespace kvq
