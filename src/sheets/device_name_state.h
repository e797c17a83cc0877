#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

class AppContext;

// The name this device goes by, as the menu shows it and lets the user change it. A new name
// is stored at once; the engine announces it from its next announcement and sends it with its
// next request.
class DeviceNameState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)
    // The name as shown: control characters escaped (a host name may hold anything).
    Q_PROPERTY(QString nameText READ nameText NOTIFY nameChanged)

public:
    // Made by QML: the context is the one its engine serves (AppContext::serve).
    explicit DeviceNameState(QObject *parent = nullptr);
    // Tests give the context outright.
    explicit DeviceNameState(AppContext &context, QObject *parent = nullptr);

    void classBegin() override;
    void componentComplete() override {}

    QString name() const;
    QString nameText() const;

    // Why text cannot be the name, in the interface's language; empty when it can.
    Q_INVOKABLE QString problemOf(const QString &text) const;
    // Stores the name (trimmed) and answers true, or changes nothing and answers false.
    Q_INVOKABLE bool rename(const QString &text);

Q_SIGNALS:
    void nameChanged();
    void snackBarRequested(const QString &text, bool error);

private:
    AppContext *_context = nullptr;
};
