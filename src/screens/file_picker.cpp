/*
 * Begins the picker in the home folder and reports a selection as a whole: one non-local URL emits
 * failed and no paths.
 */
#include "file_picker.h"

#include <QDir>

QUrl DialogFilePicker::startFolder()
{
    return QUrl::fromLocalFile(QDir::homePath());
}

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
