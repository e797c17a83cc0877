#pragma once

#include "desktop_file_chooser.h"
#include "file_highlighter.h"
#include "file_opener.h"
#include "language_service.h"
#include "localization.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantList>

#include <functional>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;
class TransferService;

// How the receiving server stands once started.
struct ReceivingStart {
    // Where received files go: the chosen folder, or else the default one.
    QString folder;
    // Why there is no folder at all (the default one could not be made); then nothing started.
    QString folderError;
    bool running = false;
};

// What every screen shares for the whole run: the engine, the language, the preferences store
// and the service that opens files. main() makes one before the first page and serves it to its
// QML engine; tests make their own around a private engine and store.
class AppContext : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(LanguageController *language READ language CONSTANT)
    Q_PROPERTY(bool rightToLeft READ rightToLeft NOTIFY rightToLeftChanged)
    // Every language in the sheet's order, each as {language, name}.
    Q_PROPERTY(QVariantList languages READ languages CONSTANT)

public:
    // settingsFile: the preferences store; empty means the application's own. The engine is
    // given the stored device name and always-accept setting here, and their changes later.
    AppContext(TransferService &engine, LanguageController &language, QString settingsFile = {},
               QObject *parent = nullptr);
    ~AppContext() override;

    // Makes this the context of qml: its AppContext singleton and the state objects it makes.
    void serve(QQmlEngine &qml);
    // The context qml serves; nothing for none.
    static AppContext *of(const QQmlEngine *qml);
    static AppContext *create(QQmlEngine *qml, QJSEngine *);

    TransferService &engine() const { return _engine; }
    LanguageController *language() const { return &_language; }
    AppLanguage currentLanguage() const { return _language.currentLanguage(); }
    const QString &settingsFile() const { return _settingsFile; }
    FileOpener &fileOpener() { return _fileOpener; }
    // The file manager that shows files selected, where the desktop has one (main passes it in).
    void setFileHighlighter(FileHighlighter *highlighter) { _highlighter = highlighter; }
    // The desktop's own file chooser, where it may have one (main passes it in).
    void setDesktopFileChooser(DesktopFileChooser *chooser) { _fileChooser = chooser; }
    DesktopFileChooser *desktopFileChooser() const { return _fileChooser; }
    // Shows the files selected in their folder; where that cannot be done, otherwise runs
    // (opening the folder), unless context is gone by then.
    void showInFolder(const QStringList &paths, QObject *context, std::function<void()> otherwise);
    // While a Receive screen exists it answers connection requests; otherwise the Home screen.
    bool receiveScreenOpen() const { return _receiveScreenOpen; }
    void setReceiveScreenOpen(bool open) { _receiveScreenOpen = open; }
    bool rightToLeft() const { return AppLanguages::isRightToLeft(_language.currentLanguage()); }
    static QVariantList languages();

    QString tr(const QString &key, const TranslationParams &params = {}) const;

    // Files given to the program (a second start, the launcher): the window offers to send them
    // and names those it refuses.
    void handOverFiles(const QList<QUrl> &files);

    // The received-files folder in the preferences (the default one, made when missing, when none
    // was chosen). Throws std::runtime_error when the default one cannot be made.
    QString receivedFolder() const;
    // Starts the engine's receiving server on the received-files folder, unless it runs
    // already: the one start the window makes, asked for by the page that is shown first (Home
    // at launch; a Receive screen opened by itself, as tests do), and again by a page that finds
    // it stopped.
    ReceivingStart startReceiving();

    // The received-files folder the user picked: stored, and the running server stores the
    // next file there. Answers why it cannot take files instead, and then changes nothing.
    QString chooseReceivedFolder(const QString &path);
    // Forgets the chosen folder: files go to the default one again, made when missing. Answers
    // why that cannot take files either, or nothing.
    QString useDefaultReceivedFolder();

Q_SIGNALS:
    void rightToLeftChanged();
    void filesHandedOver(const QList<QUrl> &urls);
    void receivedFolderChanged(const QString &folder);

private:
    TransferService &_engine;
    LanguageController &_language;
    const QString _settingsFile;
    FileOpener _fileOpener;
    QPointer<FileHighlighter> _highlighter;
    QPointer<DesktopFileChooser> _fileChooser;
    bool _receiveScreenOpen = false;
};
