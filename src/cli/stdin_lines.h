#pragma once

#include <QByteArray>
#include <QObject>

class QSocketNotifier;

// Reads standard input line by line on the event loop.
class StdinLines : public QObject {
    Q_OBJECT

public:
    explicit StdinLines(QObject *parent = nullptr);

    bool atEnd() const { return _atEnd; }

Q_SIGNALS:
    void lineRead(const QString &line);
    void ended();

private:
    void readAvailable();

    QSocketNotifier *_notifier = nullptr;
    QByteArray _pending;
    bool _atEnd = false;
};
