/*
 * Shows the engine's device name to QML and changes it. Reads go to the engine each time; rename
 * checks the text, writes the cleaned name to the settings, hands it to the engine and only then
 * signals. The context must be set, by classBegin or the constructor, before any other method
 * runs.
 */
#include "device_name_state.h"

#include "app_context.h"
#include "control_characters.h"
#include "device_name.h"
#include "preferences.h"
#include "transfer_service.h"

#include <QQmlEngine>

DeviceNameState::DeviceNameState(QObject *parent)
    : QObject(parent)
{
}

void DeviceNameState::classBegin()
{
    // QML calls this before it sets properties, so bindings to name already find a context.
    _context = AppContext::of(qmlEngine(this));
}

DeviceNameState::DeviceNameState(AppContext &context, QObject *parent)
    : QObject(parent)
    , _context(&context)
{
}

QString DeviceNameState::name() const
{
    return _context->engine().getDeviceName();
}

QString DeviceNameState::nameText() const
{
    return ControlCharacters::escaped(name());
}

QString DeviceNameState::problemOf(const QString &text) const
{
    const QString key = DeviceName::problemOf(text);
    return key.isEmpty() ? QString() : _context->tr(key);
}

bool DeviceNameState::rename(const QString &text)
{
    // Refused before anything is written, so settings and engine keep the same old name.
    if (!DeviceName::problemOf(text).isEmpty()) {
        return false;
    }
    const QString cleaned = DeviceName::cleaned(text);
    const auto store = Preferences::open(_context->settingsFile());
    store->setValue(Preferences::deviceName, cleaned);
    store->sync();
    _context->engine().setDeviceName(cleaned);
    Q_EMIT nameChanged();
    Q_EMIT snackBarRequested(_context->tr(QStringLiteral("device_name_changed"), {{"name", cleaned}}),
                             false);
    return true;
}
