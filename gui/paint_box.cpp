#include "gui/paint_box.h"

#include "gui/raster_image.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QtMath>

#include <new>

namespace {

bool isPlainButton(Qt::MouseButton button)
{
    return button == Qt::LeftButton || button == Qt::RightButton || button == Qt::MiddleButton;
}

}  // namespace

PaintBox::PaintBox(QWidget* parent)
    : QWidget(parent)
{
    // Every paint covers the whole widget with the frame: no background fill underneath.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    // The owner sees pointer moves also while no button is held.
    setMouseTracking(true);
    setCursor(Qt::ArrowCursor);
}

DrawingArea PaintBox::drawingArea()
{
    return {&canvas_, canvas_.width(), canvas_.height()};
}

void PaintBox::drawFrameChanges(const std::function<ChangedRegion(const DrawingArea&)>& draw)
{
    const ChangedRegion changed = draw(drawingArea());
    const qreal ratio = devicePixelRatioF();
    QRegion region;
    for (const PixelRect& r : changed.rects) {
        // Device pixels to the widget's, rounded outward.
        const int left = qFloor(r.left / ratio);
        const int top = qFloor(r.top / ratio);
        region += QRect(left, top, qCeil(r.right / ratio) - left, qCeil(r.bottom / ratio) - top);
    }
    if (!region.isEmpty())
        update(region);
}

bool PaintBox::event(QEvent* event)
{
    // Moved to a screen of another pixel ratio: the canvas follows the device pixels.
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    if (event->type() == QEvent::DevicePixelRatioChange)
        fitCanvas();
#else
    if (event->type() == QEvent::ScreenChangeInternal)
        fitCanvas();
#endif
    return QWidget::event(event);
}

void PaintBox::paintEvent(QPaintEvent* event)
{
    if (canvas_.width() <= 0 || canvas_.height() <= 0)
        return;
    QImage shown = rasterImage(canvas_);
    const qreal ratio = devicePixelRatioF();
    QPainter painter(this);
    if (ratio != 1.0) {
        shown.setDevicePixelRatio(ratio);
        painter.setClipRegion(event->region());
        painter.drawImage(0, 0, shown);
        return;
    }
    // Only the rectangles asked for are copied: a drag step changes a few of them.
    for (const QRect& r : event->region())
        painter.drawImage(r.topLeft(), shown, r);
}

void PaintBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitCanvas();
}

void PaintBox::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (frameDue_)
        requestFrame();
}

void PaintBox::mousePressEvent(QMouseEvent* event)
{
    if (!isPlainButton(event->button()))
        return;
    const QPoint p = devicePosition(event->position());
    Q_EMIT mousePressed(event->button(), p.x(), p.y());
}

void PaintBox::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = devicePosition(event->position());
    Q_EMIT mouseMoved(p.x(), p.y());
}

void PaintBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (!isPlainButton(event->button()))
        return;
    const QPoint p = devicePosition(event->position());
    Q_EMIT mouseReleased(event->button(), p.x(), p.y());
}

void PaintBox::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    Q_EMIT mouseLeft();
}

void PaintBox::wheelEvent(QWheelEvent* event)
{
    constexpr int kEighthsPerNotch = QWheelEvent::DefaultDeltasPerStep;
    wheelRemainder_ += event->angleDelta().y();
    const int notches = wheelRemainder_ / kEighthsPerNotch;
    wheelRemainder_ -= notches * kEighthsPerNotch;
    event->accept();
    if (notches == 0)
        return;
    const QPoint p = devicePosition(event->position());
    Q_EMIT wheelTurned(p.x(), p.y(), notches);
}

void PaintBox::fitCanvas()
{
    const qreal ratio = devicePixelRatioF();
    const int w = qRound(width() * ratio);
    const int h = qRound(height() * ratio);
    if (w != canvas_.width() || h != canvas_.height()) {
        try {
            canvas_.resize(w, h);
        } catch (const std::bad_alloc&) {
            // A drawing area larger than memory can hold shows nothing rather than ending the
            // program; the next size that fits gets its canvas again.
            canvas_.resize(0, 0);
        }
        frameDue_ = true;
    }
    if (frameDue_ && isVisible())
        requestFrame();
}

void PaintBox::requestFrame()
{
    frameDue_ = false;
    Q_EMIT paintRequested();
}

QPoint PaintBox::devicePosition(const QPointF& p) const
{
    const qreal ratio = devicePixelRatioF();
    return {qFloor(p.x() * ratio), qFloor(p.y() * ratio)};
}
