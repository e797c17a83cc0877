/*
 * Reads the transfer history a page at a time and carries out what the user does with a listed
 * batch. load and loadOlder take rows from the store through readPage, which groups them and moves
 * _oldest, the point where the next page starts. The actions take a row of the model, ignore one
 * out of range, and work on that group's entries, which are newest first. Hiding goes to the store
 * first and reaches the list only when the store agrees.
 */
#include "history_state.h"

#include "app_context.h"
#include "transfer_service.h"
#include "transfer_store.h"

#include <QQmlEngine>
#include <QFileInfo>
#include <QUrl>

HistoryState::HistoryState(QObject *parent)
    : QObject(parent)
{
}

void HistoryState::classBegin()
{
    _context = AppContext::of(qmlEngine(this));
}

HistoryState::HistoryState(AppContext &context, QObject *parent)
    : QObject(parent)
    , _context(&context)
    , _batches(this)
{
}

QList<HistoryGroup> HistoryState::readPage(const std::optional<HistoryEntry> &after)
{
    TransferStore &store = _context->engine().store();
    // One row more tells whether older ones remain.
    QList<HistoryEntry> rows =
        after ? store.historyAfter(*after, pageRows + 1) : store.history(pageRows + 1);
    if (rows.size() <= pageRows) {
        setOldest(std::nullopt);
        return groupHistory(rows);
    }
    // Row 301 is not listed from this read; it only shows whether the last batch goes on.
    const HistoryEntry next = rows.takeLast();
    QList<HistoryGroup> groups = groupHistory(rows);
    // A batch is not cut between two pages, unless it fills one page alone.
    if (groups.size() > 1 && continuesGroup(groups.constLast().entries.constLast(), next)) {
        // The next page reads the dropped group from its start: if rows 291 to 301 are one batch,
        // this page ends at row 290 and the next begins at 291. A batch that fills the page alone
        // stays, and appendGroups joins its remainder.
        groups.removeLast();
    }
    // There is a group here: the full page was not empty, and a sole group is not removed.
    setOldest(groups.constLast().entries.constLast());
    return groups;
}

void HistoryState::setOldest(std::optional<HistoryEntry> oldest)
{
    // Compared around the change, since moving from one page to the next usually leaves hasOlder
    // as it was.
    const bool had = hasOlder();
    _oldest = std::move(oldest);
    if (had != hasOlder()) {
        Q_EMIT hasOlderChanged();
    }
}

void HistoryState::load()
{
    _batches.setGroups(readPage(std::nullopt), _context->currentLanguage());
}

void HistoryState::loadOlder()
{
    if (_oldest) {
        // readPage gets a reference to _oldest itself, and setOldest overwrites it, so readPage
        // must finish with after before it calls setOldest.
        _batches.appendGroups(readPage(_oldest));
    }
}

void HistoryState::sendAgain(int row)
{
    if (row < 0 || row >= _batches.count() || _batches.groups().at(row).isRequest() ||
        _batches.groups().at(row).direction() != HistoryEntry::Direction::sent) {
        return;
    }
    QList<QUrl> files;
    const QList<HistoryEntry> &entries = _batches.groups().at(row).entries;
    // In the order they were sent, each once.
    for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
        const QUrl url = QUrl::fromLocalFile(it->path);
        if (QFileInfo(it->path).isFile() && !files.contains(url)) {
            files.append(url);
        }
    }
    // The files may have gone since the list was drawn, so this is told rather than handing over
    // nothing.
    if (files.isEmpty()) {
        Q_EMIT snackBarRequested(_context->tr(QStringLiteral("send_again_nothing_left")), true);
        return;
    }
    _context->handOverFiles(files);
}

void HistoryState::openFolder(int row)
{
    if (row < 0 || row >= _batches.count()) {
        return;
    }
    QString newest;
    for (const HistoryEntry &entry : _batches.groups().at(row).entries) {
        if (!entry.path.isEmpty()) {
            newest = entry.path;
            break;
        }
    }
    if (newest.isEmpty()) {
        return;
    }
    // Worked out from the path's text, so the file need not exist.
    const QString folder = QFileInfo(newest).absolutePath();
    // A file deleted or moved since: its folder opens all the same.
    const QStringList shown = QFileInfo(newest).isFile() ? QStringList{newest} : QStringList{};
    // The folder is captured by value, so the callback needs no local of this call.
    _context->showInFolder(shown, this, [this, folder] { _context->fileOpener().open(folder); });
}

void HistoryState::openFile(int row, int file)
{
    if (row < 0 || row >= _batches.count()) {
        return;
    }
    const QList<HistoryEntry> &entries = _batches.groups().at(row).entries;
    if (file < 0 || file >= entries.size()) {
        return;
    }
    // file counts from the oldest while entries start with the newest: of 3 entries, file 0 is
    // entry 2.
    const HistoryEntry &entry = entries.at(entries.size() - 1 - file);
    if (entry.direction == HistoryEntry::Direction::received && !entry.path.isEmpty()) {
        _context->fileOpener().open(entry.path);
    }
}

void HistoryState::removeBatch(int row)
{
    if (row < 0 || row >= _batches.count()) {
        return;
    }
    QList<qint64> ids;
    for (const HistoryEntry &entry : _batches.groups().at(row).entries) {
        ids.append(entry.id);
    }
    // If the store could not hide the rows, the batch stays listed. _oldest may stay even if its
    // row was hidden, as historyAfter goes by time and id.
    if (_context->engine().store().hide(ids)) {
        _batches.removeGroup(row);
    }
}

void HistoryState::clearHistory()
{
    if (_context->engine().store().hideAll()) {
        // Nothing older is left to read, so a later loadOlder does nothing.
        setOldest(std::nullopt);
        _batches.setGroups({}, _context->currentLanguage());
        Q_EMIT snackBarRequested(_context->tr(QStringLiteral("history_all_cleared")), false);
    }
}
