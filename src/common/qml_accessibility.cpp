#include "qml_accessibility.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleValueInterface>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>

namespace {

// The object behind QML's Accessible.* properties: it lives as a child of its item.
QObject *attachedOf(const QObject *item)
{
    for (QObject *child : item->children()) {
        if (qstrcmp(child->metaObject()->className(), "QQuickAccessibleAttached") == 0) {
            return child;
        }
    }
    return nullptr;
}

QVariant attachedProperty(const QObject *item, const char *name)
{
    const QObject *const attached = attachedOf(item);
    return attached ? attached->property(name) : QVariant();
}

// A list view that names its rows with a `listName` of its own is a list of its rows only: its
// header and footer (controls scrolled with the rows) stand beside the list on the bus.
bool isRowList(const QObject *object)
{
    return object->inherits("QQuickListView") &&
           object->metaObject()->indexOfProperty("listName") >= 0;
}

QQuickItem *itemProperty(const QObject *object, const char *name)
{
    return qvariant_cast<QQuickItem *>(object->property(name));
}

bool isWithin(const QQuickItem *item, const QQuickItem *ancestor)
{
    return ancestor && (item == ancestor || ancestor->isAncestorOf(item));
}

// An item of the window as QML describes it: its role, name, description and checked state
// from Accessible.*, its place and focus from the item; its children are the accessible items
// below it, as Qt's own items list them.
class QmlItemAccessible : public QAccessibleObject {
public:
    explicit QmlItemAccessible(QQuickItem *item) : QAccessibleObject(item) {}

    QQuickItem *item() const { return static_cast<QQuickItem *>(object()); }

    QWindow *window() const override { return item()->window(); }

    // Items that are not accessible are passed over; the window's root item stands for the
    // window.
    QAccessibleInterface *parent() const override
    {
        QQuickWindow *const window = item()->window();
        for (QQuickItem *above = item()->parentItem(); above; above = above->parentItem()) {
            if (window && above == window->contentItem()) {
                return QAccessible::queryAccessibleInterface(window);
            }
            if (isRowList(above) && (isWithin(item(), itemProperty(above, "headerItem")) ||
                                     isWithin(item(), itemProperty(above, "footerItem")))) {
                continue;
            }
            if (QAccessibleInterface *found = QAccessible::queryAccessibleInterface(above)) {
                return found;
            }
        }
        return nullptr;
    }
    QAccessibleInterface *child(int index) const override
    {
        const QList<QQuickItem *> children = accessibleChildren();
        return index >= 0 && index < children.size()
                   ? QAccessible::queryAccessibleInterface(children.at(index))
                   : nullptr;
    }
    int childCount() const override { return int(accessibleChildren().size()); }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child ? int(accessibleChildren().indexOf(qobject_cast<QQuickItem *>(child->object())))
                     : -1;
    }

    QString text(QAccessible::Text kind) const override
    {
        switch (kind) {
        case QAccessible::Name: {
            const QString name = attachedProperty(item(), "name").toString();
            // A menu is named by its title, which Qt's menus never pass on to their popup.
            const QObject *const popup = item()->parent();
            return name.isEmpty() && popup && popup->inherits("QQuickMenu")
                       ? popup->property("title").toString()
                       : name;
        }
        case QAccessible::Description:
            return attachedProperty(item(), "description").toString();
        default:
            return {};
        }
    }
    QRect rect() const override
    {
        if (!shown()) {
            return {};
        }
        const QPointF topLeft = item()->mapToGlobal(QPointF(0, 0));
        return {topLeft.toPoint(), QSize(int(item()->width()), int(item()->height()))};
    }
    QAccessible::Role role() const override
    {
        // Qt sets a control's own role on Accessible.role once accessibility is on: the role
        // QML means is kept in a property of its own.
        QVariant role = item()->property("accessibleRole");
        if (!role.isValid()) {
            role = attachedProperty(item(), "role");
        }
        bool known = false;
        const int value = role.toInt(&known);
        return known && value != QAccessible::NoRole ? QAccessible::Role(value)
                                                     : QAccessible::Client;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = !shown();
        state.focusable = item()->activeFocusOnTab();
        state.focused = item()->hasActiveFocus();
        const QAccessible::Role kind = role();
        state.checkable = kind == QAccessible::CheckBox || kind == QAccessible::RadioButton ||
                          attachedProperty(item(), "checkable").toBool();
        state.checked = attachedProperty(item(), "checked").toBool();
        state.pressed = attachedProperty(item(), "pressed").toBool();
        return state;
    }

protected:
    // The accessible items below this one, in order; items that are not accessible give their
    // own children in their place.
    virtual QList<QQuickItem *> accessibleChildren() const
    {
        // A button, a choice or a text stop is read whole by its name and description: the
        // labels drawn inside it would only repeat them.
        switch (role()) {
        case QAccessible::Button:
        case QAccessible::CheckBox:
        case QAccessible::RadioButton:
        case QAccessible::StaticText:
            return {};
        default:
            break;
        }
        QList<QQuickItem *> found;
        collect(item(), found);
        return found;
    }

    static void collect(const QQuickItem *below, QList<QQuickItem *> &found)
    {
        for (QQuickItem *child : below->childItems()) {
            collectFrom(child, found);
        }
    }
    static void collectFrom(QQuickItem *child, QList<QQuickItem *> &found)
    {
        if (attachedProperty(child, "ignored").toBool() ||
            !QAccessible::queryAccessibleInterface(child)) {
            collect(child, found);
        } else if (isRowList(child)) {
            if (const QQuickItem *const header = itemProperty(child, "headerItem")) {
                collect(header, found);
            }
            found.append(child);
            if (const QQuickItem *const footer = itemProperty(child, "footerItem")) {
                collect(footer, found);
            }
        } else {
            found.append(child);
        }
    }

private:

    bool shown() const
    {
        const QQuickItem *const it = item();
        return it->window() && it->window()->isVisible() && it->isVisible() &&
               !qFuzzyIsNull(it->opacity());
    }
};

int wholePercent(const QObject *bar)
{
    const double from = bar->property("from").toDouble();
    const double span = bar->property("to").toDouble() - from;
    return span > 0 ? int(std::lround(100 * (bar->property("value").toDouble() - from) / span))
                    : 0;
}

// Tells the bus when a bar has moved by five percent: readers speak a focused bar's every
// change, and the transfer reports many times a second.
class ValueAnnouncer : public QObject {
    Q_OBJECT
public:
    explicit ValueAnnouncer(QQuickItem *bar)
        : QObject(bar), _bar(bar), _told(wholePercent(bar) / step)
    {
        connect(bar, SIGNAL(valueChanged()), this, SLOT(announce()));
        connect(bar, SIGNAL(fromChanged()), this, SLOT(announce()));
        connect(bar, SIGNAL(toChanged()), this, SLOT(announce()));
    }

private Q_SLOTS:
    void announce()
    {
        const int steps = wholePercent(_bar) / step;
        if (steps == _told || !QAccessible::isActive()) {
            return;
        }
        _told = steps;
        QAccessibleValueChangeEvent event(_bar, _bar->property("value"));
        QAccessible::updateAccessibility(&event);
    }

private:
    static constexpr int step = 5;
    QQuickItem *_bar;
    int _told;
};

// A progress bar: what it draws inside is its value.
class ProgressBarAccessible : public QmlItemAccessible, public QAccessibleValueInterface {
public:
    explicit ProgressBarAccessible(QQuickItem *bar) : QmlItemAccessible(bar)
    {
        new ValueAnnouncer(bar);
    }

    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Value ? QString::number(wholePercent(item())) + QLatin1Char('%')
                                          : QmlItemAccessible::text(kind);
    }
    QAccessible::Role role() const override { return QAccessible::ProgressBar; }
    void *interface_cast(QAccessible::InterfaceType kind) override
    {
        return kind == QAccessible::ValueInterface ? static_cast<QAccessibleValueInterface *>(this)
                                                   : nullptr;
    }

    QVariant currentValue() const override { return item()->property("value"); }
    // Progress is the transfer's to tell; a reader cannot move it.
    void setCurrentValue(const QVariant &) override {}
    QVariant maximumValue() const override { return item()->property("to"); }
    QVariant minimumValue() const override { return item()->property("from"); }
    QVariant minimumStepSize() const override { return 0.01; }

protected:
    QList<QQuickItem *> accessibleChildren() const override { return {}; }
};

// A list of rows, in the order they show (a list view makes its rows in any order), without the
// header and footer that scroll with them.
class RowListAccessible : public QmlItemAccessible {
public:
    using QmlItemAccessible::QmlItemAccessible;

    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Name ? item()->property("listName").toString()
                                         : QmlItemAccessible::text(kind);
    }
    QAccessible::Role role() const override { return QAccessible::List; }
    // A list view is a focus scope, active whenever a row or a header control has the keys: the
    // list itself is never the control that has them.
    QAccessible::State state() const override
    {
        QAccessible::State state = QmlItemAccessible::state();
        state.focused = false;
        return state;
    }

protected:
    QList<QQuickItem *> accessibleChildren() const override
    {
        const QQuickItem *const rows = itemProperty(item(), "contentItem");
        if (!rows) {
            return {};
        }
        const QQuickItem *const header = itemProperty(item(), "headerItem");
        const QQuickItem *const footer = itemProperty(item(), "footerItem");
        QList<QQuickItem *> found;
        for (QQuickItem *child : rows->childItems()) {
            if (child != header && child != footer) {
                collectFrom(child, found);
            }
        }
        const auto above = [rows](const QQuickItem *a, const QQuickItem *b) {
            return a->mapToItem(rows, QPointF()).y() < b->mapToItem(rows, QPointF()).y();
        };
        std::stable_sort(found.begin(), found.end(), above);
        return found;
    }
};

// Asked first with the most derived class's name, before any factory of Qt's sees a class of
// the chain (Qt Quick's own answers for QQuickItem, a style's page may be answered for by name).
QAccessibleInterface *qmlAccessibleFactory(const QString &, QObject *object)
{
    auto *const item = qobject_cast<QQuickItem *>(object);
    if (!item || attachedProperty(item, "ignored").toBool()) {
        return nullptr;
    }
    if (object->inherits("QQuickProgressBar")) {
        return new ProgressBarAccessible(item);
    }
    if (isRowList(object)) {
        return new RowListAccessible(item);
    }
    // A page may be asked for while QML still builds it, before its own properties exist.
    if (object->inherits("QQuickPage") ||
        (object->inherits("QQuickControl") &&
         object->metaObject()->indexOfProperty("accessibleRole") >= 0)) {
        return new QmlItemAccessible(item);
    }
    return nullptr;
}

} // namespace

void installQmlAccessibility()
{
    QAccessible::installFactory(qmlAccessibleFactory);
}

#include "qml_accessibility.moc"
