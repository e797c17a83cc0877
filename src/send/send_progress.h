#pragma once

#include "language_service.h"
#include "send_status_text.h"
#include "transfer_vocabulary.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The figures of the current send run, which change with every progress tick: the panel binds
// to this small object, so that a tick redraws the panel and nothing else.
class SendProgress : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The Send screen's state owns its progress.")
    Q_PROPERTY(Transfer::RunPhase phase READ phase NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(QString etaText READ etaText NOTIFY changed)
    // "1.2 MB / 3.0 MB": one copy of the batch, however many receivers.
    Q_PROPERTY(QString sentText READ sentText NOTIFY changed)
    Q_PROPERTY(QString speedText READ speedText NOTIFY changed)

public:
    // The status line speaks the language of the moment.
    explicit SendProgress(LanguageController &language, QObject *parent = nullptr);

    Transfer::RunPhase phase() const { return Transfer::runPhaseOf(_figures.status); }
    TransferStatus status() const { return _figures.status; }
    double progress() const { return _progress; }
    double speed() const { return _speed; }
    qint64 sentBytes() const { return _sentBytes; }
    qint64 totalBytes() const { return _totalBytes; }
    const QString &errorMessage() const { return _figures.errorMessage; }
    QString statusText() const;
    QString etaText() const;
    QString sentText() const;
    QString speedText() const;

    // Back to "Ready to Send" with an empty bar; the batch keeps its size.
    void reset(qint64 fileCount, qint64 batchBytes);
    void begin(qint64 fileCount, qint64 batchBytes, qint64 totalBytes, qint64 targetCount,
               const QString &firstDeviceName);
    // The receiver's task reached this file (indexes 0-based).
    void moveTo(qint64 device, const QString &deviceName, qint64 file, TransferStatus status);
    void update(TransferStatus status, double speed, qint64 sentBytes, double progress);
    // A receiver that has taken no data for a while, or none (device -1).
    void setWaiting(qint64 device, const QString &deviceName);
    void fail(const QString &message);
    // The run is over: completed with a full bar, or the failure it had.
    void finish(bool allSent, const QString &lastFailure);
    // The person stopped the run: the line says so whatever the connections report after it.
    void cancel(const QString &message);

Q_SIGNALS:
    void changed();

private:
    LanguageController &_language;
    SendStatusFigures _figures;
    double _progress = 0.0;
    double _speed = 0.0;
    qint64 _sentBytes = 0;
    qint64 _totalBytes = 0;
    qint64 _batchBytes = 0;
};
