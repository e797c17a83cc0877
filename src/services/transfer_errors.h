#pragma once

#include <QString>

#include <exception>

// A failure of a transfer step; text() is what error events and console lines carry.
class TransferError : public std::exception {
public:
    explicit TransferError(QString text)
        : _text(std::move(text))
    {
    }

    // The engine's own failures read "Exception: " followed by the message.
    static TransferError engine(const QString &message)
    {
        return TransferError(QLatin1String("Exception: ") + message);
    }

    const QString &text() const { return _text; }
    const char *what() const noexcept override { return "TransferError"; }

private:
    QString _text;
};

// The connection ended before a read was complete.
class EOFException : public TransferError {
public:
    EOFException()
        : TransferError(QStringLiteral("EOFException: Unexpected EOF"))
    {
    }
};
