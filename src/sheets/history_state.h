#pragma once

#include "history_model.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include <optional>

class AppContext;

// The History sheet's state: the newest rows of the transfer history by batch, and what can be
// done with them. Files are never deleted here.
class HistoryState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(HistoryModel *batches READ batches CONSTANT)
    // Older rows than those listed are in the history: "Show Older" reads the next page.
    Q_PROPERTY(bool hasOlder READ hasOlder NOTIFY hasOlderChanged)

public:
    // Rows read at a time: the newest first, older ones a page at a time when asked, never the
    // whole history at once.
    static constexpr int pageRows = 300;

    // Made by QML: the context is the one its engine serves (AppContext::serve).
    explicit HistoryState(QObject *parent = nullptr);
    // Tests give the context outright.
    explicit HistoryState(AppContext &context, QObject *parent = nullptr);

    void classBegin() override;
    void componentComplete() override {}

    HistoryModel *batches() { return &_batches; }
    bool hasOlder() const { return _oldest.has_value(); }

    // Reads the newest page again (each time the sheet opens).
    Q_INVOKABLE void load();
    // Adds the next page of older rows after those listed.
    Q_INVOKABLE void loadOlder();
    // The batch's files that still exist go to a new Send screen.
    Q_INVOKABLE void sendAgain(int row);
    // The folder of the batch's stored files, with the newest one selected where the desktop
    // can.
    Q_INVOKABLE void openFolder(int row);
    // A received file of the batch (file: its place in the batch's list, oldest first), with
    // the desktop's default application, wherever the folder is now.
    Q_INVOKABLE void openFile(int row, int file);
    // Hides the batch's rows; the store keeps them.
    Q_INVOKABLE void removeBatch(int row);
    // Hides every row; no file is touched.
    Q_INVOKABLE void clearHistory();

Q_SIGNALS:
    void snackBarRequested(const QString &text, bool error);
    void hasOlderChanged();

private:
    // The page of rows after after (the newest without), as groups; remembers where the next
    // one starts.
    QList<HistoryGroup> readPage(const std::optional<HistoryEntry> &after);
    void setOldest(std::optional<HistoryEntry> oldest);

    AppContext *_context = nullptr;
    HistoryModel _batches;
    // The last row listed while older ones remain.
    std::optional<HistoryEntry> _oldest;
};
