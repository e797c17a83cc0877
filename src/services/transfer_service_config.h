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
    // INI file of the preferences store; empty means the application's own store.
    QString settingsFile;
    // Replaces the stored "always_accept_transfers" for this engine (the CLI's --yes).
    bool acceptAllOverride = false;
    std::chrono::milliseconds decisionTimeout{30'000};
    std::chrono::milliseconds stallTimeout{60'000};
    std::chrono::milliseconds confirmTimeout{60'000};
};
