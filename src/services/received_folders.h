#pragma once

#include <QString>
#include <QStringList>

#include <deque>
#include <map>

// Where the folders of received names go: always inside the received-files folder, made there
// as real folders and never through a link or into something that is not ours. A batch's top
// folder that is already there from before gets the next free " (n)" once, and the rest of
// that batch follows it there, so that two sends of one folder never mix.
class ReceivedFolders {
public:
    // Deeper folders, or folders past this many bytes of path, are left out: the file goes
    // into the deepest one kept.
    static constexpr int maxDepth = 32;
    static constexpr int maxPathBytes = 1024;

    // Makes (or finds) folders, cleaned names outermost first, inside root for the batch named
    // by batchKey (empty: a batch of its own). Answers the path used, relative to root ("" for
    // root itself). Throws TransferError when a folder can be neither found nor made.
    QString place(const QString &root, const QStringList &folders, const QString &batchKey);

private:
    // The top folder each recent batch chose for each top folder it sent.
    std::map<QString, std::map<QString, QString>> _topFolders;
    std::deque<QString> _recentBatches;
};
