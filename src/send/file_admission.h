#pragma once

#include "localization.h"
#include "send_run.h"

#include <QList>
#include <QStringList>
#include <QUrl>

// What joins the Send screen's batch from a drop, the file dialog or the command line: the
// files that can be sent (a folder's files with their paths inside it), and one sentence per
// kind of refusal naming the others.
struct FileAdmission {
    QList<SendFile> files;
    QStringList refusals;
};

FileAdmission admitFiles(const QList<QUrl> &urls, AppLanguage language);
