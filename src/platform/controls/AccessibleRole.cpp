/*
 * Keeps one map from class name to role, filled by registration and read by a factory that Qt
 * calls when it needs a widget's accessible interface.
 */
#include "platform/controls/AccessibleRole.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QWidget>

namespace {

QHash<QString, QAccessible::Role>& Roles() {
    static QHash<QString, QAccessible::Role> roles;
    return roles;
}

QAccessibleInterface* WithItsRole(const QString& className, QObject* object) {
    const auto role = Roles().constFind(className);
    // Null tells Qt this factory has no answer, so it goes on looking elsewhere.
    if (role == Roles().cend() || !object || !object->isWidgetType()) return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), *role);
}

}  // namespace

void SetAccessibleRole(const char* className, QAccessible::Role role) {
    // A static's initialiser runs once, so later calls only add to the map.
    static const bool installed = (QAccessible::installFactory(WithItsRole), true);
    (void)installed;
    // A second call for the same class replaces its role.
    Roles().insert(QLatin1String(className), role);
}
