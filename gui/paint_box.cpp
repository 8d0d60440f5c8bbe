#include "gui/paint_box.h"

#include "files/raster_image.h"

#include <QBackingStore>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QWheelEvent>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

namespace {

bool isPlainButton(Qt::MouseButton button)
{
    return button == Qt::LeftButton || button == Qt::RightButton || button == Qt::MiddleButton;
}

// The side of the square cells that the region asked of the window system is made of, in device
// pixels: the window system then handles a few hundred rectangles per frame at most, however
// finely the frame changed.
constexpr int kPresentCell = 64;

// The cells of kPresentCell pixels that hold the rectangles, rows merged, within width x height.
QRegion presentCells(const std::vector<PixelRect>& rects, int width, int height)
{
    const int across = (width + kPresentCell - 1) / kPresentCell;
    const int down = (height + kPresentCell - 1) / kPresentCell;
    std::vector<std::uint8_t> cells(static_cast<std::size_t>(across) * down, 0);
    for (const PixelRect& r : rects) {
        for (int row = r.top / kPresentCell; row <= (r.bottom - 1) / kPresentCell; ++row) {
            std::uint8_t* line = cells.data() + static_cast<std::size_t>(row) * across;
            std::fill(line + r.left / kPresentCell, line + (r.right - 1) / kPresentCell + 1, 1);
        }
    }
    // Rows top to bottom, runs left to right: each rectangle is appended below or beside the last.
    QRegion region;
    for (int row = 0; row < down; ++row) {
        const std::uint8_t* line = cells.data() + static_cast<std::size_t>(row) * across;
        for (int column = 0; column < across;) {
            if (line[column] == 0) {
                ++column;
                continue;
            }
            const int first = column;
            while (column < across && line[column] != 0)
                ++column;
            const int left = first * kPresentCell;
            const int top = row * kPresentCell;
            region += QRect(left, top, std::min(column * kPresentCell, width) - left,
                            std::min(top + kPresentCell, height) - top);
        }
    }
    return region;
}

// The bytes of a canvas pixel, and of a pixel of the window images it is copied into.
constexpr std::size_t kPixelBytes = sizeof(std::uint32_t);

// Copies `count` pixels to `to`. The rows of a drag step's rectangles are short, a few times eight
// pixels: copies of a fixed size, which the compiler writes out, beat a call to memcpy per row.
inline void copyRow(uchar* to, const std::uint32_t* from, int count)
{
    constexpr int kChunk = 8;
    for (; count >= kChunk; count -= kChunk, from += kChunk, to += kChunk * kPixelBytes)
        std::memcpy(to, from, kChunk * kPixelBytes);
    for (; count > 0; --count, ++from, to += kPixelBytes)
        std::memcpy(to, from, kPixelBytes);
}

// The image a painter of the window's own image paints into, when its pixels are laid out as the
// canvas's (32 bits, 0xFFRRGGBB, which an opaque premultiplied pixel shares) and the widget sits
// at a whole pixel of it without scaling; null otherwise.
QImage* windowImage(QPainter& painter, QPoint& origin)
{
    QPaintEngine* engine = painter.paintEngine();
    if (engine->paintDevice()->devType() != QInternal::Image)
        return nullptr;
    auto* image = static_cast<QImage*>(engine->paintDevice());
    const QTransform toDevice = painter.deviceTransform();
    if (image->devicePixelRatio() != 1.0 || toDevice.type() > QTransform::TxTranslate ||
        toDevice.dx() != std::floor(toDevice.dx()) || toDevice.dy() != std::floor(toDevice.dy()))
        return nullptr;
    if (image->format() != QImage::Format_RGB32 &&
        image->format() != QImage::Format_ARGB32_Premultiplied &&
        image->format() != QImage::Format_ARGB32)
        return nullptr;
    origin = QPoint(static_cast<int>(toDevice.dx()), static_cast<int>(toDevice.dy()));
    return image;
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
    setFocusPolicy(Qt::StrongFocus);
}

DrawingArea PaintBox::drawingArea()
{
    return {&canvas_, canvas_.width(), canvas_.height()};
}

void PaintBox::drawFrameChanges(const std::function<ChangedRegion(const DrawingArea&)>& draw)
{
    presentChanges(draw(drawingArea()));
}

bool PaintBox::showFrame(RasterCanvas& frame)
{
    if (frame.width() != canvas_.width() || frame.height() != canvas_.height())
        return false;
    canvas_.swap(frame);
    if (canvas_.width() > 0 && canvas_.height() > 0)
        presentChanges({{{0, 0, canvas_.width(), canvas_.height()}}});
    return true;
}

void PaintBox::presentChanges(const ChangedRegion& changed)
{
    if (changed.empty())
        return;
    const qreal ratio = devicePixelRatioF();
    QRegion region;
    if (ratio == 1.0) {
        // The window system updates whole cells; the paint copies only what changed in them.
        region = presentCells(changed.rects, canvas_.width(), canvas_.height());
        // A frame changed whole makes every rectangle kept before it needless.
        const PixelRect whole = {0, 0, canvas_.width(), canvas_.height()};
        if (changed.rects.size() == 1 && changed.rects.front() == whole)
            changedSincePresent_.clear();
        for (const PixelRect& r : changed.rects)
            changedSincePresent_.emplace_back(r.left, r.top, r.right - r.left, r.bottom - r.top);
    } else {
        for (const PixelRect& r : changed.rects) {
            // Device pixels to the widget's, rounded outward.
            const int left = qFloor(r.left / ratio);
            const int top = qFloor(r.top / ratio);
            region +=
                QRect(left, top, qCeil(r.right / ratio) - left, qCeil(r.bottom / ratio) - top);
        }
    }
    asked_ += region;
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
    QPainter painter(this);
    presentFrame(painter, event);
    if (hasFocus()) {
        painter.setClipping(false);
        painter.setPen(palette().color(QPalette::Highlight));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void PaintBox::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update();
}

void PaintBox::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

void PaintBox::presentFrame(QPainter& painter, QPaintEvent* event)
{
    QBackingStore* store = backingStore();
    QPaintEngine* engine = painter.paintEngine();
    // A paint into the window's own image, rather than a grab: afterwards it holds the frame.
    const bool intoWindow =
        store != nullptr && engine != nullptr && engine->paintDevice() == store->paintDevice();
    const QRegion asked = intoWindow ? std::exchange(asked_, QRegion()) : asked_;
    std::vector<QRect> changed;
    if (intoWindow)
        changed.swap(changedSincePresent_);
    if (canvas_.width() <= 0 || canvas_.height() <= 0)
        return;

    QImage shown = rasterImage(canvas_);
    const qreal ratio = devicePixelRatioF();
    if (ratio != 1.0) {
        shown.setDevicePixelRatio(ratio);
        painter.setClipRegion(event->region());
        painter.drawImage(0, 0, shown);
        return;
    }
    QPoint origin;
    if (QImage* target = intoWindow ? windowImage(painter, origin) : nullptr) {
        // The window's image keeps what it was given; when nothing else asked for paint since the
        // last frames, only the rectangles that they changed need the canvas's pixels.
        if (event->region() == asked) {
            copyRects(*target, origin, changed);
        } else {
            const std::vector<QRect> region(event->region().begin(), event->region().end());
            copyRects(*target, origin, region);
        }
        return;
    }
    for (const QRect& r : event->region())
        painter.drawImage(r.topLeft(), shown, r);
}

void PaintBox::copyRects(QImage& target, QPoint origin, const std::vector<QRect>& rects) const
{
    constexpr auto kBytesPerPixel = static_cast<int>(kPixelBytes);
    // The part of the canvas that lies in the image.
    const QRect shown =
        QRect(0, 0, canvas_.width(), canvas_.height()) & target.rect().translated(-origin);
    if (shown.isEmpty())
        return;
    const std::uint32_t* pixels = canvas_.data();
    const qsizetype stride = canvas_.width();
    uchar* const bits = target.bits();
    const qsizetype targetStride = target.bytesPerLine();
    for (const QRect& wanted : rects) {
        const QRect r = wanted & shown;
        if (r.isEmpty())
            continue;
        for (int y = r.top(); y <= r.bottom(); ++y) {
            copyRow(bits + (y + origin.y()) * targetStride +
                        (r.left() + origin.x()) * kBytesPerPixel,
                    pixels + y * stride + r.left(), r.width());
        }
    }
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
