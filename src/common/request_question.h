#pragma once

#include "request_event.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class AppContext;
class IncomingRequest;

// The connection request a screen puts to its user, the same on the Home and the Receive
// screen. First come, first served: it asks about the one request it was handed, answers that
// request and no other (a notification may answer the same one first), and the page makes a
// new dialog for each. Names come bounded for the dialog, whole (escaped) for the screen
// reader. It also tells of requests answered busy meanwhile.
class RequestQuestion : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Each screen's state owns its question.")
    Q_PROPERTY(QString sender READ sender NOTIFY changed)
    Q_PROPERTY(QString senderInFull READ senderInFull NOTIFY changed)
    // "10.0.0.5 · 3 files"
    Q_PROPERTY(QString details READ details NOTIFY changed)
    // Why the received-files folder cannot take the files, as a sentence; empty when it can.
    Q_PROPERTY(QString folderProblem READ folderProblem NOTIFY changed)

public:
    explicit RequestQuestion(AppContext &context, QObject *parent = nullptr);

    // A request handed to this screen's user.
    void ask(IncomingRequest *request);
    // Takes a receive event about requests: a busy answer is told; a request's own events are
    // its object's to tell. Answers whether it was one of these; the screen's view ignores them.
    bool take(const RequestEvents::Request &event);

    bool isAsking() const;
    QString sender() const { return _sender; }
    QString senderInFull() const { return _senderInFull; }
    QString details() const { return _details; }
    QString folderProblem() const { return _folderProblem; }

    // The user's answer, for the request asked about only; answers whether it went out. An
    // acceptance waits while the folder cannot take files.
    Q_INVOKABLE bool answer(bool accept);
    Q_INVOKABLE void useDefaultFolder();
    Q_INVOKABLE void chooseFolder(const QUrl &folder);

Q_SIGNALS:
    void changed();
    // A new request: the page opens a new dialog for it.
    void askedNew();
    // The request was answered, or went before the user answered: its dialog closes.
    void closed();
    void accepted();
    // A short note for the screen: a busy answer, an expired request, a folder refused.
    void note(const QString &text, bool error);

private:
    void checkFolder();
    void close();

    AppContext &_context;
    QPointer<IncomingRequest> _asked;
    QString _sender;
    QString _senderInFull;
    QString _details;
    QString _folderProblem;
};
