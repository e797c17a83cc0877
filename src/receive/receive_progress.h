#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class AppContext;

// The arriving file's progress, its "{sent} of {total}" and its speed. Kept apart from the rest
// of the Receive screen because it changes ten times a second: only what shows it redraws.
class ReceiveProgress : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by ReceiveScreenState")
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(QString bytesOfTotalText READ bytesOfTotalText NOTIFY changed)
    Q_PROPERTY(QString speedText READ speedText NOTIFY changed)

public:
    explicit ReceiveProgress(const AppContext &context, QObject *parent = nullptr);

    double progress() const { return _progress; }
    QString bytesOfTotalText() const;
    QString speedText() const;

    void set(double progress, double speed, qint64 fileSize);

Q_SIGNALS:
    void changed();

private:
    const AppContext &_context;
    double _progress = 0.0;
    double _speed = 0.0;
    qint64 _fileSize = 0;
};
