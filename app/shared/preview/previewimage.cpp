/*
 * Keeps one image and paints it stretched over the item's whole rectangle; a null image paints
 * nothing.
 */
#include "previewimage.h"

#include <QPainter>

PreviewImage::PreviewImage(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void PreviewImage::setImage(const QImage &image)
{
    m_image = image;
    // Only schedules a repaint; paint() runs later with the image held then.
    update();
    Q_EMIT imageChanged();
}

void PreviewImage::paint(QPainter *painter)
{
    if (m_image.isNull()) return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(QRectF(0, 0, width(), height()), m_image);
}
