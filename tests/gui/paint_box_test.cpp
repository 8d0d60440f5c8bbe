// The drawing-area widget on a screen of two device pixels per logical pixel (QT_SCALE_FACTOR=2).

#include <QSignalSpy>
#include <QtTest>

#include "gui/paint_box.h"

namespace {

// Has to agree with the scale factor the process is started with; firstShowingRequestsOneFrame
// compares it with the widget's own ratio.
constexpr qreal kRatio = 2.0;
constexpr Rgb kBlack = {0, 0, 0};
constexpr Rgb kWhite = {255, 255, 255};

}  // namespace

class PaintBoxTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firstShowingRequestsOneFrame();
    void resizeRequestsOneFrame();
    void resizeWhileHiddenWaitsForShowing();
    void exposeShowsTheFrameCrisp();
    void pointerInDevicePixels_data();
    void pointerInDevicePixels();
    void sizeBeyondMemoryLeavesAnEmptyCanvas();

private:
    std::unique_ptr<PaintBox> box;
    // Watches `box`, so it is created after it and reset before it.
    std::unique_ptr<QSignalSpy> requests;
};

void PaintBoxTest::init()
{
    box = std::make_unique<PaintBox>();
    requests = std::make_unique<QSignalSpy>(box.get(), &PaintBox::paintRequested);
    // The spy is already listening, so a frame requested by this resize of a hidden box would be
    // counted.
    box->resize(100, 50);
}

void PaintBoxTest::cleanup()
{
    requests.reset();
    box.reset();
}

void PaintBoxTest::firstShowingRequestsOneFrame()
{
    // Neither building nor resizing the hidden box has asked for a frame.
    QCOMPARE(requests->count(), 0);
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    QCOMPARE(box->devicePixelRatioF(), kRatio);
    QCOMPARE(requests->count(), 1);
    const DrawingArea area = box->drawingArea();
    QVERIFY(area.canvas != nullptr);
    // Device pixels: 100 x 50 logical pixels at ratio 2.
    QCOMPARE(area.width, 200);
    QCOMPARE(area.height, 100);
}

void PaintBoxTest::resizeRequestsOneFrame()
{
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    // Drops the request of the first showing, so that the count below belongs to the resize.
    requests->clear();
    box->resize(120, 70);
    // The window system may apply the new size later, so the size is polled. The request is
    // counted only after it has arrived.
    QTRY_COMPARE(box->size(), QSize(120, 70));
    QCOMPARE(requests->count(), 1);
    QCOMPARE(box->drawingArea().width, 240);
    QCOMPARE(box->drawingArea().height, 140);
}

void PaintBoxTest::resizeWhileHiddenWaitsForShowing()
{
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    box->hide();
    requests->clear();
    box->resize(80, 40);
    QCOMPARE(requests->count(), 0);
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    // The resize made while hidden is made up for by one request, at the new width of 80 * 2 =
    // 160.
    QCOMPARE(requests->count(), 1);
    QCOMPARE(box->drawingArea().width, 160);

    // Showing again without a resize keeps the frame there is.
    box->hide();
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    QCOMPARE(requests->count(), 1);
}

void PaintBoxTest::exposeShowsTheFrameCrisp()
{
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    requests->clear();

    // Columns of one device pixel, alternately black and white: any scaling would blur them.
    Canvas& canvas = *box->drawingArea().canvas;
    const int w = box->drawingArea().width;
    const int h = box->drawingArea().height;
    for (int x = 0; x < w; ++x) {
        canvas.setBrushColor(x % 2 == 0 ? kBlack : kWhite);
        // The right edge is not filled, so x .. x + 1 is one column.
        canvas.FillRect(x, 0, x + 1, h);
    }
    // Without the focus, so no focus frame lies over the edge.
    box->clearFocus();
    box->update();
    box->repaint();
    // Painting shows the canvas as it stands. A request here would mean that every expose costs a
    // new frame.
    QCOMPARE(requests->count(), 0);

    const QImage shown = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The grab has the screen's ratio, so its pixels match the canvas one to one.
    QCOMPARE(shown.size(), QSize(w, h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const QRgb expected = x % 2 == 0 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
            QVERIFY2(shown.pixel(x, y) == expected,
                     qPrintable(QStringLiteral("(%1, %2)").arg(x).arg(y)));
        }
    }
}

void PaintBoxTest::pointerInDevicePixels_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<bool>("reported");
    QTest::newRow("left") << Qt::LeftButton << true;
    QTest::newRow("right") << Qt::RightButton << true;
    QTest::newRow("middle") << Qt::MiddleButton << true;
    // A button that must not be reported: its press and release send nothing, while the move in
    // between still does.
    QTest::newRow("back") << Qt::BackButton << false;
}

void PaintBoxTest::pointerInDevicePixels()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(bool, reported);
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    QSignalSpy pressed(box.get(), &PaintBox::mousePressed);
    QSignalSpy moved(box.get(), &PaintBox::mouseMoved);
    QSignalSpy released(box.get(), &PaintBox::mouseReleased);

    QTest::mousePress(box.get(), button, {}, QPoint(10, 20));
    // Left of the widget on purpose: a drag that leaves the area keeps its real position, (-6, 14)
    // in device pixels, and is not held at the edge.
    QTest::mouseMove(box.get(), QPoint(-3, 7));
    QTest::mouseRelease(box.get(), button, {}, QPoint(-3, 7));

    QCOMPARE(moved.count(), 1);
    QCOMPARE(moved.at(0).at(0).toInt(), -6);
    QCOMPARE(moved.at(0).at(1).toInt(), 14);
    QCOMPARE(pressed.count(), reported ? 1 : 0);
    QCOMPARE(released.count(), reported ? 1 : 0);
    if (reported) {
        QCOMPARE(pressed.at(0).at(0).value<Qt::MouseButton>(), button);
        QCOMPARE(pressed.at(0).at(1).toInt(), 20);
        QCOMPARE(pressed.at(0).at(2).toInt(), 40);
        QCOMPARE(released.at(0).at(0).value<Qt::MouseButton>(), button);
        QCOMPARE(released.at(0).at(1).toInt(), -6);
    }
    // The one request is from the first showing; the pointer asks for no frame.
    QCOMPARE(requests->count(), 1);
}

void PaintBoxTest::sizeBeyondMemoryLeavesAnEmptyCanvas()
{
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("AddressSanitizer ends the process on an allocation beyond memory instead of throwing");
#endif
    QWidget frame;
    frame.resize(60, 40);
    // Owned and deleted by `frame`. As a child it can be given any geometry without the window
    // system limiting it as it would a window.
    auto* area = new PaintBox(&frame);
    area->setGeometry(0, 0, 30, 20);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QCOMPARE(area->canvas().width(), qRound(30 * kRatio));

    // The largest widget there can be: a buffer of petabytes.
    area->setGeometry(0, 0, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // The old canvas is not kept either: its size would no longer fit the widget, so the area
    // reports zero.
    QCOMPARE(area->canvas().width(), 0);
    QCOMPARE(area->canvas().height(), 0);
    QCOMPARE(area->drawingArea().width, 0);

    // Falling back to an empty canvas is not final: the next size that fits in memory gets a full
    // canvas again.
    area->setGeometry(0, 0, 30, 20);
    QCOMPARE(area->canvas().width(), qRound(30 * kRatio));
    QCOMPARE(area->canvas().height(), qRound(20 * kRatio));
}

QTEST_MAIN(PaintBoxTest)
#include "paint_box_test.moc"
