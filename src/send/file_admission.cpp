/*
 * Sorts a list of URLs into files to send and sentences about what was refused. Each URL is
 * resolved to a local path and checked; a plain file is taken as it is, while a folder is walked
 * and adds its files and its skipped entries. The refusals are gathered first and put into words
 * after the loop, so one sentence covers all names of its kind.
 */
#include "file_admission.h"

#include "folder_walk.h"
#include "sendable_file.h"

#include <QFileInfo>

#include <array>
#include <map>
#include <utility>

namespace {

// A refusal names a few; the count says how many more there were.
constexpr qsizetype namesShown = 5;

// The order here is the order in which these sentences are given.
constexpr std::array<std::pair<SendRefusal, const char *>, 4> sentences{{
    {SendRefusal::missing, "missing_files_not_sent"},
    {SendRefusal::unreadable, "unreadable_files_not_sent"},
    {SendRefusal::special, "special_files_not_sent"},
    {SendRefusal::notLocal, "remote_files_not_sent"},
}};

QString someNames(const QStringList &names)
{
    // Seven names give the first five and " (+2)"; five or fewer are all shown.
    QString shown = names.mid(0, namesShown).join(QStringLiteral(", "));
    if (names.size() > namesShown) {
        shown += QStringLiteral(" (+%1)").arg(names.size() - namesShown);
    }
    return shown;
}

} // namespace

FileAdmission admitFiles(const QList<QUrl> &urls, AppLanguage language)
{
    FileAdmission admission;
    std::map<SendRefusal, QStringList> refused;
    // Inside the folders: entries that cannot be sent, and folders with nothing to send.
    QStringList leftOut;
    QStringList emptyFolders;
    for (const QUrl &url : urls) {
        const QString path = localPathOf(url);
        if (path.isEmpty()) {
            // Without a local path there is no file name, so the URL itself is named.
            refused[SendRefusal::notLocal].append(url.toDisplayString());
            continue;
        }
        const QFileInfo info(path);
        const SendRefusal refusal = sendRefusal(path);
        if (refusal != SendRefusal::none) {
            refused[refusal].append(info.fileName());
        } else if (!info.isDir()) {
            admission.files.append(SendFile::at(info.absoluteFilePath()));
        } else {
            FolderWalk walk = walkFolder(path);
            // A folder without files to send is named here even when its skipped entries are also
            // reported below.
            if (walk.files.isEmpty()) {
                emptyFolders.append(info.fileName());
            }
            admission.files.append(std::move(walk.files));
            leftOut.append(std::move(walk.skipped));
        }
    }
    if (!leftOut.isEmpty()) {
        admission.refusals.append(AppTranslations::tr(
            language, QStringLiteral("entries_left_out"),
            {{QStringLiteral("count"), QString::number(leftOut.size())},
             {QStringLiteral("names"), someNames(leftOut)}}));
    }
    if (!emptyFolders.isEmpty()) {
        admission.refusals.append(
            AppTranslations::tr(language, QStringLiteral("empty_folders_not_sent"),
                                {{QStringLiteral("names"), someNames(emptyFolders)}}));
    }
    for (const auto &[refusal, key] : sentences) {
        // find() adds no entry, so a kind without refusals gets no sentence.
        const auto names = refused.find(refusal);
        if (names != refused.end()) {
            admission.refusals.append(
                AppTranslations::tr(language, QLatin1String(key),
                                    {{QStringLiteral("names"), someNames(names->second)}}));
        }
    }
    return admission;
}
