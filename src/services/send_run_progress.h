#pragma once

#include "language_service.h"
#include "transfer_event.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <map>

// "{minutes}m {seconds}s remaining" or "{seconds}s remaining" for the bytes still missing of
// total at speed; empty unless transferring at a known speed with something to send.
QString remainingTimeText(AppLanguage language, TransferStatus status, double speed, qint64 total,
                          double progress);

// The figures of one send run, kept as the Send screen keeps them: bytes added up over every
// receiver and file, and the status, speed and position of whichever receiver reported last.
// Pure: no I/O.
class SendRunProgress {
public:
    // plans: the files each receiver gets (indexes into fileSizes); empty means all of them.
    SendRunProgress(QList<qint64> fileSizes, QStringList receiverNames,
                    const QList<QList<int>> &plans = {});

    // "receiver:file", both 0-based.
    static QString transferKey(int receiver, int file);

    // The receiver's task moves on to this file.
    void startFile(int receiver, int file);
    // An event of that file on that receiver.
    void apply(int receiver, int file, const TransferEvent &event);

    // One copy of the batch, and what every receiver gets together.
    qint64 batchBytes() const { return _batchBytes; }
    qint64 runTotal() const { return _runTotal; }
    qint64 sentBytes() const { return _sentBytes; }
    // sentBytes() / runTotal(), within 0..1; 0 for a run of empty files.
    double progress() const;

    TransferStatus status() const { return _status; }
    double speed() const { return _speed; }

    // "1m 5s remaining"; empty unless transferring at a known speed.
    QString etaText(AppLanguage language) const;
    // "[1/2] studio: Sending File 2/3... 40.0%  1.2 MB / 3.0 MB  1.0 MB/s  2s remaining";
    // after an error, its sentence in place of the file's position.
    QString progressLine(AppLanguage language) const;

private:
    // Keeps the sum as it goes: a run of many small files asks for it after every event.
    void setBytes(int receiver, int file, qint64 bytes);

    QList<qint64> _fileSizes;
    QStringList _receiverNames;
    qint64 _batchBytes = 0;
    qint64 _runTotal = 0;
    std::map<QString, qint64> _bytesByTransfer;
    qint64 _sentBytes = 0;
    TransferStatus _status = TransferStatus::connecting;
    double _speed = 0.0;
    QString _errorMessage;
    int _currentReceiver = 0;
    int _currentFile = 0;
};
