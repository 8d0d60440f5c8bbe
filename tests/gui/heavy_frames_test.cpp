// Heavy pictures as a user meets them: a long definition pasted into the New Curve dialog with
// every layer on, a dense curve dragged over, and Escape. The window must stay free while the
// worker draws, show how far it got, stop when told, and show exactly the one-thread pass's
// frames when done. Nothing here waits for a duration: each check waits for its event.
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <future>
#include <memory>
#include <vector>

#include "canvas/raster_canvas.h"
#include "gui/curve_dialog.h"
#include "gui/definition_reader.h"
#include "gui/frame_renderer.h"
#include "gui/paint_box.h"
#include "gui/tform1.h"
#include "render/layer_table.h"
#include "render/plot.h"
#include "tests/gui/form_controls.h"
#include "tests/gui/user_input.h"
#include "view/view_setup.h"

namespace {

// Long enough for a worker's frame to outlast every check (minutes of drawing at 100000 samples
// with every layer on), short enough to parse in a moment: a curve of `terms` harmonics, in
// `samples` equal steps, or drawn to the pixel for 0.
QString harmonics(int terms, int samples, const QString& name)
{
    QStringList x;
    QStringList y;
    for (int k = 1; k <= terms; ++k) {
        x << QStringLiteral("cos(%1*t)/%2").arg(k).arg(k * k + 1000);
        y << QStringLiteral("sin(%1*t)/%2").arg(k).arg(k * k + 1000);
    }
    const QString curve = QStringLiteral("x(t) = cos(t) + %1; y(t) = sin(t) + %2; name = %3")
                              .arg(x.join(QLatin1Char('+')), y.join(QLatin1Char('+')), name);
    return samples > 0 ? curve + QStringLiteral("; samples = %1").arg(samples) : curve;
}

constexpr int kHeavyTerms = 200;
// Drawn to the pixel with every layer on in a few seconds, in equal steps in a fraction of that.
constexpr int kToThePixelTerms = 40;
// A definition of about 40 KB, whose derivatives take GiNaC most of a second to form: the parse
// is under way while the keys after it are typed.
constexpr int kHugeTerms = 1200;
// Waits for the worker's frames: generous, for sanitizer builds on a loaded machine.
constexpr int kFrameWaitMs = 120000;

std::vector<std::uint32_t> pixelsOf(const RasterCanvas& canvas)
{
    const std::uint32_t* data = canvas.data();
    return {data, data + static_cast<std::size_t>(canvas.width()) * canvas.height()};
}

// What the one-thread pass draws of `scene` over a canvas of `shown`'s size.
std::vector<std::uint32_t> passPixels(const Scene& scene, const RasterCanvas& shown)
{
    RasterCanvas canvas(shown.width(), shown.height());
    renderPlot(scene, {&canvas, canvas.width(), canvas.height()});
    return pixelsOf(canvas);
}

// A provisional picture of the scene: its curve in the default equal steps, each channel of each
// pixel halfway to the dark theme's grey, rounded down.
std::vector<std::uint32_t> provisionalPixels(const Scene& scene, const QString& definition,
                                             const RasterCanvas& shown)
{
    Scene steps = scene;
    steps.curve =
        parseCurveDefinition(
            (definition + QStringLiteral("; samples = %1").arg(kDefaultSamples)).toStdString())
            .curve;
    std::vector<std::uint32_t> pixels = passPixels(steps, shown);
    for (std::uint32_t& p : pixels) {
        std::uint32_t dimmed = 0xFF000000u;
        for (const int shift : {16, 8, 0})
            dimmed |= (((p >> shift & 0xFFu) + 128u) / 2u) << shift;
        p = dimmed;
    }
    return pixels;
}

}  // namespace

class HeavyFramesTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void pastedHeavyDefinitionLeavesTheDialogFreeAndCancelRestores();
    void workerFramesAreThePassFramesAndEscapeStops();
    void aWindowOpenedOnAHeavySceneShowsItsBackgroundMeanwhile();
    void keysTypedWhileAHugeDefinitionIsReadShowAtOnceAndOkTakesTheFinalText();
    void aCurveDrawnToThePixelShowsDimmedInEqualStepsUntilItsPictureIsDone();

private:
    QLabel* progress() const { return form->findChild<QLabel*>(QStringLiteral("drawingProgress")); }
    std::vector<std::uint32_t> shown() const { return pixelsOf(ui->PaintBox1->canvas()); }
    void addCurve(const QString& definition);

    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<FormControls> ui;
};

void HeavyFramesTest::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    form = std::make_unique<TForm1>();
    ui = std::make_unique<FormControls>(*form);
    QVERIFY(
        form->loadCurveFile(folder->filePath(QStringLiteral("curves.txt")).toStdString()).empty());
    form->applyView(ViewSetup(), allLayers());
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    form->activateWindow();
    QVERIFY(userInput::waitForActive(form.get()));
    QVERIFY(progress() != nullptr);
    QVERIFY(progress()->isHidden());
}

void HeavyFramesTest::cleanup()
{
    ui.reset();
    form.reset();
    folder.reset();
}

void HeavyFramesTest::addCurve(const QString& definition)
{
    userInput::onNextModal([=](QWidget*) {
        userInput::key(Qt::Key_A, Qt::ControlModifier);
        QGuiApplication::clipboard()->setText(definition);
        userInput::key(Qt::Key_V, Qt::ControlModifier);
        userInput::key(Qt::Key_Return);
    });
    userInput::key(Qt::Key_N, Qt::ControlModifier);
    form->activateWindow();
    QVERIFY(userInput::waitForActive(form.get()));
}

void HeavyFramesTest::pastedHeavyDefinitionLeavesTheDialogFreeAndCancelRestores()
{
    const std::vector<std::uint32_t> before = shown();
    QVERIFY(before == passPixels(form->scene(), ui->PaintBox1->canvas()));
    bool answered = false;
    userInput::onNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<CurveDialog*>(modal);
        QVERIFY(dialog != nullptr);
        // The dialog's own definition is light, though drawn to the pixel with every layer on:
        // once it is read its preview comes whole, from the worker when the machine is slow.
        QTRY_VERIFY(!dialog->reading());
        QTRY_VERIFY_WITH_TIMEOUT(progress()->isHidden() && shown() != before, kFrameWaitMs);
        const std::vector<std::uint32_t> preview = shown();
        userInput::key(Qt::Key_A, Qt::ControlModifier);
        QGuiApplication::clipboard()->setText(
            harmonics(kHeavyTerms, 10000, QStringLiteral("Heavy")));
        userInput::key(Qt::Key_V, Qt::ControlModifier);
        QTRY_VERIFY(!dialog->reading());
        QVERIFY(dialog->errorLabel()->text().isEmpty());
        // The worker draws; the area keeps the last picture and, in a while, says so.
        QTRY_VERIFY_WITH_TIMEOUT(!progress()->isHidden(), kFrameWaitMs);
        QVERIFY(progress()->text().startsWith(QStringLiteral("Drawing")));
        QVERIFY(shown() == preview);
        // A key typed meanwhile is taken at once, and restarts the preview.
        userInput::type(QStringLiteral("0"));
        QVERIFY(dialog->field()->text().endsWith(QStringLiteral("samples = 100000")));
        QVERIFY(shown() == preview);
        QVERIFY(!progress()->isHidden());
        userInput::key(Qt::Key_Escape);
        answered = true;
    });
    userInput::key(Qt::Key_N, Qt::ControlModifier);
    QVERIFY(answered);
    // Cancel brings back the picture before the dialog, drawn whole, and the work stops.
    QVERIFY(shown() == before);
    QVERIFY(progress()->isHidden());
}

void HeavyFramesTest::workerFramesAreThePassFramesAndEscapeStops()
{
    // Dense enough to be handed to the worker, quick enough to finish.
    addCurve(QStringLiteral("x(t) = cos(t); y(t) = sin(2*t); samples = 100000; name = Dense"));
    QCOMPARE(QString::fromLatin1(form->state().currentCurve()->name), QStringLiteral("Dense"));
    QTRY_VERIFY_WITH_TIMEOUT(shown() == passPixels(form->scene(), ui->PaintBox1->canvas()),
                             kFrameWaitMs);

    // A drag of Q: each step goes to the worker, and the frame that ends it is the pass's.
    PaintBox* area = ui->PaintBox1;
    QTest::mousePress(area, Qt::LeftButton, {}, QPoint(150, 150));
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(area, QPoint(150 + 20 * step, 150 + 10 * step));
    QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(230, 190));
    QTRY_VERIFY_WITH_TIMEOUT(shown() == passPixels(form->scene(), ui->PaintBox1->canvas()),
                             kFrameWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(progress()->isHidden(), kFrameWaitMs);

    // A curve that takes minutes, then Escape: the picture stays, the
    // status bar says it is of an earlier view, and a later light frame takes over.
    addCurve(harmonics(kHeavyTerms, 100000, QStringLiteral("Heavy")));
    QTRY_VERIFY_WITH_TIMEOUT(!progress()->isHidden(), kFrameWaitMs);
    const std::vector<std::uint32_t> last = shown();
    userInput::key(Qt::Key_Escape);
    QVERIFY(progress()->text().startsWith(QStringLiteral("Drawing stopped")));
    QVERIFY(shown() == last);
    userInput::typeIntoList(ui->ComboBox1, QStringLiteral("Circle"));
    userInput::key(Qt::Key_Return);
    QVERIFY(progress()->isHidden());
    QVERIFY(shown() == passPixels(form->scene(), ui->PaintBox1->canvas()));
}

void HeavyFramesTest::aWindowOpenedOnAHeavySceneShowsItsBackgroundMeanwhile()
{
    // A new window's canvas has never been drawn: until the worker's first frame it must show
    // the empty picture, not the black of a fresh canvas.
    const QString curves = folder->filePath(QStringLiteral("heavy.txt"));
    QFile file(curves);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(harmonics(kHeavyTerms, 100000, QStringLiteral("Heavy")).toUtf8() + '\n');
    file.close();
    TForm1 opened;
    QVERIFY(opened.loadCurveFile(curves.toStdString()).empty());
    ViewSetup view;
    view.curveIndex = opened.state().curveIndexByName("Heavy");
    QVERIFY(view.curveIndex >= 0);
    opened.applyView(view, allLayers());
    opened.show();
    QVERIFY(QTest::qWaitForWindowExposed(&opened));
    auto* drawing = opened.findChild<QLabel*>(QStringLiteral("drawingProgress"));
    QVERIFY(drawing != nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(!drawing->isHidden(), kFrameWaitMs);
    const RasterCanvas& canvas = opened.findChild<PaintBox*>(QStringLiteral("PaintBox1"))->canvas();
    QVERIFY(canvas.width() > 0 && canvas.height() > 0);
    const std::vector<std::uint32_t> pixels = pixelsOf(canvas);
    QVERIFY(std::all_of(pixels.begin(), pixels.end(),
                        [&](std::uint32_t p) { return p == pixels.front(); }));
    QCOMPARE(canvas.pixel(0, 0), kBackgroundGray);
}

void HeavyFramesTest::keysTypedWhileAHugeDefinitionIsReadShowAtOnceAndOkTakesTheFinalText()
{
    // Keys typed while the reader is busy: each is in the field as soon as it is handled; only
    // the finding of the text then in the field is ever shown, with its preview; OK waits for
    // the final text and takes its curve, or shows its error and stays.
    //
    // First the reader is held by a read that lasts until the test lets it go, standing for a
    // huge definition whose parse is under way, so that what the keys meet does not hang on how
    // fast the machine parses. Then the same keys meet the real parse of a long paste.
    auto* reader = form->findChild<DefinitionReader*>();
    QVERIFY(reader != nullptr);
    const QString pasted = harmonics(kHugeTerms, 10, QStringLiteral("Huge"));
    QVERIFY(pasted.size() > 40000);
    QStringList checked;
    bool answered = false;
    userInput::onNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<CurveDialog*>(modal);
        QVERIFY(dialog != nullptr);
        // A failed check leaves the lambda early: the dialog must close all the same.
        const auto closing = qScopeGuard([dialog] {
            if (dialog->isVisible())
                dialog->reject();
        });
        QCOMPARE(userInput::focused(), dialog->field());
        QTRY_VERIFY(!dialog->reading());
        const QString preview = QString::fromLatin1(form->scene().curve->name);
        const QString firstMessage = dialog->errorLabel()->text();
        // Each finding shown is that of the text then in the field, and so is the preview.
        QObject::connect(dialog, &CurveDialog::checked, dialog, [&, dialog](const QString& text) {
            checked << text;
            QCOMPARE(text, dialog->field()->text());
            const auto* shown = dynamic_cast<const qv_curve_typed*>(form->scene().curve.get());
            if (dialog->errorLabel()->text().isEmpty()) {
                QVERIFY(shown != nullptr);
                QCOMPARE(QString::fromStdString(shown->definition), text);
            }
        });

        std::atomic<bool> held{false};
        std::promise<void> letGo;
        std::shared_future<void> released = letGo.get_future().share();
        const auto heldAnswered = std::make_shared<bool>(false);
        reader->read([&held, released, heldAnswered] {
            held = true;
            released.wait();
            return [heldAnswered] { *heldAnswered = true; };
        });
        bool letGone = false;
        const auto letGoAnyway = qScopeGuard([&letGo, &letGone] {
            if (!letGone)
                letGo.set_value();
        });
        QTRY_VERIFY(held);
        // The paste and "samples = 10x" after it are taken while the reader is held.
        userInput::key(Qt::Key_A, Qt::ControlModifier);
        QGuiApplication::clipboard()->setText(pasted);
        userInput::key(Qt::Key_V, Qt::ControlModifier);
        userInput::type(QStringLiteral("x"));
        QCOMPARE(dialog->field()->text(), pasted + QLatin1Char('x'));
        QVERIFY(dialog->reading());
        QCOMPARE(dialog->errorLabel()->text(), firstMessage);
        QCOMPARE(QString::fromLatin1(form->scene().curve->name), preview);
        // OK on a text still read waits for it; this one is bad, so its error shows and the
        // dialog stays. The read that held the reader was overtaken: its answer never runs.
        userInput::key(Qt::Key_Return);
        QVERIFY(dialog->isVisible());
        letGone = true;
        letGo.set_value();
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->reading(), kFrameWaitMs);
        QVERIFY(dialog->isVisible());
        QVERIFY(!*heldAnswered);
        QCOMPARE(checked, QStringList{pasted + QLatin1Char('x')});
        QVERIFY(dialog->errorLabel()->text().contains(QStringLiteral("unknown name \"x\"")));
        QCOMPARE(QString::fromLatin1(form->scene().curve->name), preview);

        // The real parse: the paste again, each key typed at once, and OK on the last text,
        // "samples = 100", whatever the reader is doing when it comes.
        userInput::key(Qt::Key_A, Qt::ControlModifier);
        userInput::key(Qt::Key_V, Qt::ControlModifier);
        userInput::type(QStringLiteral("0"));
        QCOMPARE(dialog->field()->text(), pasted + QLatin1Char('0'));
        userInput::key(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->isVisible(), kFrameWaitMs);
        answered = true;
    });
    userInput::key(Qt::Key_N, Qt::ControlModifier);
    QVERIFY(answered);
    QCOMPARE(checked.back(), pasted + QLatin1Char('0'));
    const auto* typed = dynamic_cast<const qv_curve_typed*>(form->scene().curve.get());
    QVERIFY(typed != nullptr);
    QCOMPARE(QString::fromStdString(typed->definition), pasted + QLatin1Char('0'));
    QCOMPARE(QString::fromLatin1(typed->name), QStringLiteral("Huge"));
}

void HeavyFramesTest::aCurveDrawnToThePixelShowsDimmedInEqualStepsUntilItsPictureIsDone()
{
    auto* frames = form->findChild<FrameRenderer*>();
    QVERIFY(frames != nullptr);
    QSignalSpy provisional(frames, &FrameRenderer::provisionalShown);
    QSignalSpy shownFrames(frames, &FrameRenderer::frameShown);
    const RasterCanvas& canvas = ui->PaintBox1->canvas();

    // A curve drawn to the pixel in seconds: its equal steps show dimmed first, with a word in
    // the status bar, and the picture to the pixel replaces them.
    const QString fourier = harmonics(kToThePixelTerms, 0, QStringLiteral("Fourier"));
    // (The dialog's preview shows them already.)
    addCurve(fourier);
    QTRY_VERIFY_WITH_TIMEOUT(frames->provisional(), kFrameWaitMs);
    QVERIFY(provisional.count() >= 1);
    QCOMPARE(shownFrames.count(), 0);
    QVERIFY(shown() == provisionalPixels(form->scene(), fourier, canvas));
    QVERIFY(progress()->text().startsWith(QStringLiteral("Provisional picture (dimmed")));
    QTRY_VERIFY_WITH_TIMEOUT(shownFrames.count() == 1, kFrameWaitMs);
    QVERIFY(!frames->provisional());
    QVERIFY(shown() == passPixels(form->scene(), canvas));
    QVERIFY(progress()->text().startsWith(QStringLiteral("Drawn to the pixel")));
    // A drag of Q over it redraws what Q touches, to the pixel, with no provisional picture.
    PaintBox* area = ui->PaintBox1;
    QTest::mousePress(area, Qt::LeftButton, {}, QPoint(150, 150));
    QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(150, 150));
    const int provisionalBefore = static_cast<int>(provisional.count());
    QTRY_VERIFY_WITH_TIMEOUT(shown() == passPixels(form->scene(), canvas), kFrameWaitMs);
    QCOMPARE(provisional.count(), provisionalBefore);

    // A curve that takes minutes, then Escape: the provisional picture stays, and the status bar
    // says what it is.
    const QString heavy = harmonics(kHeavyTerms, 0, QStringLiteral("Heavy"));
    addCurve(heavy);
    QTRY_VERIFY_WITH_TIMEOUT(frames->provisional(), kFrameWaitMs);
    const std::vector<std::uint32_t> dimmed = shown();
    QVERIFY(dimmed == provisionalPixels(form->scene(), heavy, canvas));
    userInput::key(Qt::Key_Escape);
    QVERIFY(progress()->text().startsWith(
        QStringLiteral("Drawing stopped: the dimmed picture is provisional")));
    QVERIFY(shown() == dimmed);
    QVERIFY(frames->provisional());
    // A light frame takes over.
    userInput::typeIntoList(ui->ComboBox1, QStringLiteral("Circle"));
    userInput::key(Qt::Key_Return);
    QVERIFY(!frames->provisional());
    QVERIFY(shown() == passPixels(form->scene(), canvas));
}

QTEST_MAIN(HeavyFramesTest)
#include "heavy_frames_test.moc"
