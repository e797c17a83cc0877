#pragma once

#include <QMetaType>
#include <QtGlobal>

// Which incoming connection a receive event belongs to. A screen that asks the user about a
// request answers that request and no other, and tells its own request's events from a
// stranger's. Zero is no connection.
class RequestId {
public:
    constexpr RequestId() = default;
    constexpr explicit RequestId(quint64 value)
        : _value(value)
    {
    }

    constexpr bool isValid() const { return _value != 0; }
    constexpr quint64 value() const { return _value; }
    constexpr bool operator==(const RequestId &) const = default;

private:
    quint64 _value = 0;
};
Q_DECLARE_METATYPE(RequestId)
