#include "file_picker.h"

void DialogFilePicker::accept(const QList<QUrl> &files)
{
    QStringList paths;
    for (const QUrl &file : files) {
        if (!file.isLocalFile()) {
            Q_EMIT failed(QStringLiteral("not a local file: %1").arg(file.toDisplayString()));
            return;
        }
        paths.append(file.toLocalFile());
    }
    Q_EMIT chosen(paths);
}
