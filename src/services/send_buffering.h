#pragma once

#include <QtGlobal>

// How the sender feeds a connection: the file is read in chunks, and only a bounded amount
// waits in the socket's queue, so a slow or stalled receiver never makes the sender hold the
// file in memory.
namespace SendBuffering {
constexpr qint64 fileChunkSize = 256 * 1024;
constexpr qint64 maxQueuedBytes = 1024 * 1024;
} // namespace SendBuffering
