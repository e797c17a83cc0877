#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

// The desktop's file manager showing files selected in their folder, where it offers that.
class FileHighlighter : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    // done(false) when nothing took the request; it runs once, unless context is gone by then.
    virtual void highlight(const QStringList &paths, QObject *context,
                           std::function<void(bool)> done) = 0;
};
