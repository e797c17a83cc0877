#pragma once

#include <QString>

// Where received files go when the user chose no folder: "HOME/Downloads/ShareFiles" or its
// fallbacks. Not created here.
QString defaultReceivedFolder();
