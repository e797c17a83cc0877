/*
 * Encodes the text once per change into a small image and scales that image up on each paint.
 * setText replaces the cached image before it emits textChanged and asks for a repaint, so paint
 * itself never encodes. Empty or too long text leaves a null image, for which paint draws nothing.
 */
#include "qr_code_item.h"

#include <QPainter>
#include <QQuickWindow>

#include <qrcodegen.hpp>

#include <algorithm>
#include <cmath>

namespace {
constexpr qreal margin = 10;
}

QrCodeItem::QrCodeItem(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(false);
    setOpaquePainting(false);
}

void QrCodeItem::setText(const QString &text)
{
    if (text == _text) {
        return;
    }
    _text = text;
    _modules = modulesFor(text);
    Q_EMIT textChanged();
    update();
}

QImage QrCodeItem::modulesFor(const QString &text)
{
    using qrcodegen::QrCode;
    using qrcodegen::QrSegment;
    if (text.isEmpty()) {
        return {};
    }
    try {
        const QByteArray utf8 = text.toUtf8();
        // boostEcl false: the level stays L even where a higher one would fit.
        const QrCode code =
            QrCode::encodeSegments(QrSegment::makeSegments(utf8.constData()), QrCode::Ecc::LOW,
                                   QrCode::MIN_VERSION, QrCode::MAX_VERSION, -1, false);
        const int size = code.getSize();
        QImage modules(size, size, QImage::Format_ARGB32_Premultiplied);
        modules.fill(Qt::transparent);
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                if (code.getModule(x, y)) {
                    modules.setPixel(x, y, qRgba(255, 255, 255, 255));
                }
            }
        }
        return modules;
    } catch (const qrcodegen::data_too_long &) {
        return {};
    }
}

void QrCodeItem::paint(QPainter *painter)
{
    if (_modules.isNull()) {
        return;
    }
    const qreal side = std::min(width(), height()) - 2 * margin;
    // At 20 units or less the two margins take up the whole item.
    if (side <= 0) {
        return;
    }
    // Whole pixels per module keep every module the same size, which scanners like.
    const qreal pixelRatio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const int count = _modules.width();
    // Floored in device pixels, then divided back into item units. For 29 modules in a 200 by 200
    // item at ratio 1, 180 / 29 is about 6.2, so each gets 6, 174 in all, starting at 13. The
    // lower bound keeps the size from flooring to zero.
    const qreal moduleSize = std::max(1.0, std::floor(side * pixelRatio / count)) / pixelRatio;
    const qreal drawn = moduleSize * count;
    const QRectF target((width() - drawn) / 2, (height() - drawn) / 2, drawn, drawn);
    // Without smoothing, the enlarged pixels keep hard edges instead of blending into their
    // neighbours.
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->drawImage(target, _modules);
}
