#pragma once

#include <QString>

#include <chrono>

// Everything an engine instance may be told at construction. The application always uses the
// defaults; tests and the command-line tool pick other ports, stores or shorter limits.
struct TransferServiceConfig {
    quint16 transferPort = 8888;
    quint16 discoveryPort = 8889;
    // The one local address the receiving server listens on; empty means every address. Lets
    // several receivers share the transfer port on loopback (127.0.0.1, 127.0.0.2, ...).
    QString listenAddress;
    // SQLite file of the record of stored files (TransferStore::defaultFile() for the
    // application and the CLI); empty keeps the record in memory.
    QString storeFile;
    std::chrono::milliseconds decisionTimeout{30'000};
    // After this long without data both sides say that they wait for the other.
    std::chrono::milliseconds stallNotice{5'000};
    std::chrono::milliseconds stallTimeout{60'000};
    std::chrono::milliseconds confirmTimeout{60'000};
    // The whole request up to the decision (marker and header, or the legacy name): a request
    // trickled in byte by byte must not hold a connection for ever.
    std::chrono::milliseconds requestTimeout{30'000};
    // During the file data every further dataFloorBytes must arrive within this, so that a
    // trickling sender cannot keep the receiver busy.
    std::chrono::milliseconds dataFloorWindow{60'000};
    static constexpr qint64 dataFloorBytes = 64 * 1024;
    // The sender's wait for the answer byte, from the request going out; the receiver decides
    // within its own 30 s.
    std::chrono::milliseconds answerTimeout{45'000};
};
