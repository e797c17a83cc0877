#pragma once

#include <QObject>

#include <optional>

// The user's answer to one connection request, completed once.
class HandshakeDecision : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    void complete(int answer)
    {
        if (_answer) {
            return;
        }
        _answer = answer;
        Q_EMIT decided();
    }
    std::optional<int> answer() const { return _answer; }

Q_SIGNALS:
    void decided();

private:
    std::optional<int> _answer;
};
