#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

// A QR code of exactly `text`: error-correction level L, the smallest version that holds it,
// white square modules on a transparent background inside a 10-unit margin.
class QrCodeItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)

public:
    explicit QrCodeItem(QQuickItem *parent = nullptr);

    QString text() const { return _text; }
    void setText(const QString &text);

    void paint(QPainter *painter) override;

    // One pixel per module, white where the module is dark; a null image for empty text or
    // text too long for any version.
    static QImage modulesFor(const QString &text);

Q_SIGNALS:
    void textChanged();

private:
    QString _text;
    QImage _modules;
};
