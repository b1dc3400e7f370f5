#include "shell/widgets/WindowRole.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace kvq::accessibility {

namespace {

constexpr char RoleProperty[] = "kvqWindowRole";

// Asked for every object a screen reader reaches, from its own class up; it answers only for the
// windows given a role, and the toolkit's own answer stands for everything else.
QAccessibleInterface* windowWithRole(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || !widget->isWindow())
        return nullptr;
    const QVariant role = widget->property(RoleProperty);
    if (!role.isValid())
        return nullptr;
    return new QAccessibleWidget(widget, static_cast<QAccessible::Role>(role.toInt()));
}

} // namespace

void setWindowRole(QWidget* window, QAccessible::Role role)
{
    // The toolkit keeps one list of such answers for the application: ours goes in once.
    static const bool installed = [] {
        QAccessible::installFactory(&windowWithRole);
        return true;
    }();
    Q_UNUSED(installed)
    window->setProperty(RoleProperty, static_cast<int>(role));
}

} // namespace kvq::accessibility
