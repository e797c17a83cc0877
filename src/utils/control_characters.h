#pragma once

#include <QString>

// Characters that make text from the network read as something it is not: C0 controls, DEL
// and C1 controls (line breaks, terminal escape sequences), the line and paragraph separators
// ("report.pdf\u2028.exe" shows as "report.pdf") and the bidirectional embedding, override and
// isolate marks ("invoice\u202Etxt.exe" shows as "invoiceexe.txt"). Pure.
namespace ControlCharacters {

bool isDeceptive(QChar c);

// The text with each such character shown as \xHH (up to U+00FF) or \uHHHH, for readable
// lines and console lines.
QString escaped(const QString &text);

} // namespace ControlCharacters
