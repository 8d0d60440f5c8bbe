#pragma once

#include <QRegion>
#include <QWidget>

#include <functional>
#include <vector>

#include "canvas/canvas.h"
#include "canvas/raster_canvas.h"
#include "render/frame_cache.h"

// The drawing area of a window: a widget that owns a raster canvas at its own size in device
// pixels and shows the last frame drawn into it.
//
// Drawing happens only when the owner answers paintRequested (on first showing, after every resize
// and when the screen's pixel ratio changes) or acts itself: it draws the whole frame through
// drawFrameChanges. An expose of the widget copies the last frame to the screen and draws nothing,
// so the picture never flickers and a frame is drawn once per request.
//
// A frame that changed a few scattered pixels (a drag of Q) is presented by those alone: the
// window system is asked to update the cells of 64 pixels that hold them, and the paint copies
// only the changed rectangles straight into the window's image, which keeps the rest from the
// frames before. A paint that asks for anything else, or into anything but the window's own
// image of the canvas's pixel layout, copies the whole region it asks for.
//
// Pointer positions are reported in device pixels of the canvas, origin at the top left.
//
// The area takes the keyboard focus by Tab and by a click; while it has it, a one-pixel frame in
// the palette's highlight colour runs around its edge, painted over the shown frame by the widget
// and never into the canvas, so pictures and copies stay as the plot drew them. Its keys go to
// whoever filters its events (the window).
class PaintBox : public QWidget {
    Q_OBJECT

public:
    explicit PaintBox(QWidget* parent = nullptr);

    // Lets `draw` draw a frame into the canvas over the last one; it says which pixels it
    // changed (device pixels), and only those are presented.
    void drawFrameChanges(const std::function<ChangedRegion(const DrawingArea&)>& draw);
    // Shows `frame`, a whole frame drawn elsewhere at the canvas's size, in place of the last one,
    // which `frame` gets back (to draw a later frame into): no pixel is copied. False, changing
    // nothing, when `frame` is not of the canvas's size (the area was resized since).
    bool showFrame(RasterCanvas& frame);
    // The canvas and its size in device pixels.
    DrawingArea drawingArea();
    const RasterCanvas& canvas() const { return canvas_; }

signals:
    void paintRequested();
    void mousePressed(Qt::MouseButton button, int x, int y);
    void mouseMoved(int x, int y);
    void mouseReleased(Qt::MouseButton button, int x, int y);
    void mouseLeft();
    // Whole notches of the wheel over pixel (x, y): positive away from the user. The widget adds
    // up the fine steps of a smooth wheel or touch pad until they make a notch.
    void wheelTurned(int x, int y, int notches);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Makes the canvas match the widget's size in device pixels, then asks for a frame; while the
    // widget is hidden the request waits for the next showing.
    void fitCanvas();
    void requestFrame();
    QPoint devicePosition(const QPointF& position) const;
    // Copies the canvas's pixels in `rects` (device pixels, inside the canvas) into `target`, the
    // image the widget is painted into, with the widget's origin at `origin` there.
    void copyRects(QImage& target, QPoint origin, const std::vector<QRect>& rects) const;
    // Shows the last frame in the part of the widget `event` asks for.
    void presentFrame(QPainter& painter, QPaintEvent* event);
    // Asks the window system to update the pixels `changed` holds.
    void presentChanges(const ChangedRegion& changed);

    RasterCanvas canvas_;
    // What drawFrameChanges changed since the window's image last got the frame: the region asked
    // to be updated, in cells of kPresentCell pixels so that the window system handles few
    // rectangles, and the exact rectangles within it that changed.
    QRegion asked_;
    std::vector<QRect> changedSincePresent_;
    // The canvas holds no frame of its current size yet.
    bool frameDue_ = true;
    // Wheel turning not yet a whole notch, in eighths of a degree (120 to a notch).
    int wheelRemainder_ = 0;
};
