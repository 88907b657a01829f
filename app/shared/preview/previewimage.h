/*
 * A QML item around a single stored image: setting it schedules a repaint and emits the one signal
 * that refreshes the image and both size properties.
 */
#pragma once
// Draws a decoded image at the item's size (the image preview scales the item).
#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

class PreviewImage : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QImage image READ image WRITE setImage NOTIFY imageChanged)
    Q_PROPERTY(int sourceWidth READ sourceWidth NOTIFY imageChanged)
    Q_PROPERTY(int sourceHeight READ sourceHeight NOTIFY imageChanged)

public:
    explicit PreviewImage(QQuickItem *parent = nullptr);

    QImage image() const { return m_image; }
    void setImage(const QImage &image);
    // The image's own size in pixels, whatever size the item is drawn at; both are 0 while the
    // image is null.
    int sourceWidth() const { return m_image.width(); }
    int sourceHeight() const { return m_image.height(); }
    void paint(QPainter *painter) override;

Q_SIGNALS:
    void imageChanged();

private:
    QImage m_image;
};
