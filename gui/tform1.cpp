#include "gui/tform1.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QBitmap>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QSaveFile>
#include <QScreen>
#include <QSignalBlocker>
#include <QStringList>
#include <QTimer>

#include <cstdlib>
#include <string>

#include "curves/copy_text.h"
#include "gui/curve_dialog.h"
#include "gui/paint_box.h"
#include "gui/picture_export.h"
#include "gui/unit2.h"
#include "render/layer_legend.h"
#include "render/plot.h"
#include "ui_TForm1.h"

namespace {

// How often the status line follows Q while it is dragged (milliseconds): 20 times a second.
constexpr int kStatusDuringDragMs = 50;

// Heights of the drawing area and of the control strip under it when the window opens.
constexpr int kDrawingAreaHeight = 455;
constexpr int kControlStripHeight = 114;
// The glyphs' background colour, shown as transparent.
const QColor kGlyphBackground(192, 192, 192);
// The zoom cursor's hot spot: the middle of the magnifier's lens in zoom.xpm (pixels).
constexpr int kZoomCursorHotX = 9;
constexpr int kZoomCursorHotY = 8;
// A layer swatch in the Layers menu: a square of the layer's colour with a grey rim (pixels).
constexpr int kSwatchSize = 12;
const QColor kSwatchRim(96, 96, 96);
// Figures in the status line: four significant digits, so that the whole line fits the window's
// opening width.
constexpr int kStatusDigits = 4;

QPixmap glyphPixmap(const QString& resource)
{
    QPixmap pixmap(resource);
    pixmap.setMask(pixmap.createMaskFromColor(kGlyphBackground));
    return pixmap;
}

QIcon glyph(const QString& resource)
{
    return QIcon(glyphPixmap(resource));
}

QIcon swatch(Rgb colour)
{
    QPixmap pixmap(kSwatchSize, kSwatchSize);
    pixmap.fill(QColor(colour.r, colour.g, colour.b));
    QPainter painter(&pixmap);
    painter.setPen(kSwatchRim);
    painter.drawRect(0, 0, kSwatchSize - 1, kSwatchSize - 1);
    return QIcon(pixmap);
}

const LayerLegend& legendOf(const char* name)
{
    for (const LayerLegend& legend : kLayerLegend) {
        if (std::string_view(legend.name) == name)
            return legend;
    }
    return kLayerLegend[0];
}

QString layerToolTip(const LayerLegend& legend)
{
    return QStringLiteral("%1: drawn in %2")
        .arg(QString::fromLatin1(legend.caption), QString::fromLatin1(legend.colorName));
}

MouseButton toMouseButton(Qt::MouseButton button)
{
    switch (button) {
    case Qt::RightButton:
        return MouseButton::Right;
    case Qt::MiddleButton:
        return MouseButton::Middle;
    default:
        return MouseButton::Left;
    }
}

// A curve text as a memo shows it: one line per stored line break.
QString memoText(const char* text)
{
    return QString::fromStdString(plainLines(text, "\n"));
}

// Inserts `item` where the list stays in alphabetical order, letter case ignored, after any equal
// items: the combo box keeps itself sorted the way the window system's sorted list does.
void addSorted(QComboBox* box, const QString& item)
{
    int at = 0;
    while (at < box->count() && QString::compare(box->itemText(at), item, Qt::CaseInsensitive) <= 0)
        ++at;
    box->insertItem(at, item);
}

// Return or keypad Enter without Ctrl, Alt or Meta: what presses a focused button.
bool isEnterKey(const QKeyEvent* key)
{
    const Qt::KeyboardModifiers other =
        key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && other == 0;
}

QString figure(double value)
{
    return QString::number(value, 'g', kStatusDigits);
}

// A read-only memo shows its caret and lets the keyboard move it and select, so the user sees
// where the focus is.
void showCaret(QPlainTextEdit* memo)
{
    memo->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

}  // namespace

TForm1::TForm1(QWidget* owner)
    : QWidget(owner)
{
    // The form builds the controls as children of this window, which owns them from then on.
    Ui::TForm1 form;
    form.setupUi(this);
    Panel1 = form.Panel1;
    Splitter1 = form.Splitter1;
    PaintBox1 = form.PaintBox1;
    Panel2 = form.Panel2;
    SpeedButton2 = form.SpeedButton2;
    SpeedButton1 = form.SpeedButton1;
    CheckBox5 = form.CheckBox5;
    CheckBox6 = form.CheckBox6;
    CheckBox4 = form.CheckBox4;
    CheckBox3 = form.CheckBox3;
    CheckBox2 = form.CheckBox2;
    CheckBox1 = form.CheckBox1;
    Panel3 = form.Panel3;
    Memo2 = form.Memo2;
    Memo1 = form.Memo1;
    Panel4 = form.Panel4;
    ComboBox1 = form.ComboBox1;
    Button1 = form.Button1;
    CheckBox7 = form.CheckBox7;
    CheckBox8 = form.CheckBox8;
    Panel5 = form.Panel5;
    CheckBox9 = form.CheckBox9;
    CheckBox10 = form.CheckBox10;
    CheckBox11 = form.CheckBox11;
    CheckBox12 = form.CheckBox12;
    CheckBox13 = form.CheckBox13;
    CheckBox14 = form.CheckBox14;
    Label1 = form.Label1;
    SpinEdit1 = form.SpinEdit1;
    Label2 = form.Label2;
    SpinEdit2 = form.SpinEdit2;
    Splitter1->setSizes({kDrawingAreaHeight, kControlStripHeight});
    SpeedButton1->setIcon(glyph(QStringLiteral(":/forms/zoom.xpm")));
    SpeedButton2->setIcon(glyph(QStringLiteral(":/forms/reset.xpm")));
    zoomCursor_ =
        QCursor(glyphPixmap(QStringLiteral(":/forms/zoom.xpm")), kZoomCursorHotX, kZoomCursorHotY);
    // Where the form's font is not installed its substitute may be wider: a check box grows to show
    // its whole caption rather than cut it, and the speed buttons stay on top of any overlap.
    for (QCheckBox* box : Panel2->findChildren<QCheckBox*>())
        box->resize(qMax(box->width(), box->sizeHint().width()), box->height());
    SpeedButton1->raise();
    SpeedButton2->raise();
    SpeedButton1->setToolTip(
        QStringLiteral("Zoom mode: a left click zooms in, a right click zooms out, a middle "
                       "click recentres"));
    SpeedButton2->setToolTip(
        QStringLiteral("Reset view (1:1): the curve's own window, zoom mode off (Ctrl+0)"));
    Button1->setToolTip(QStringLiteral("Constructions: what each layer is (F1)"));
    showCaret(Memo1);
    showCaret(Memo2);
    Memo1->installEventFilter(this);
    Memo2->installEventFilter(this);
    SpinEdit1->setValue(inverseRadius);
    SpinEdit2->setValue(offsetDistance);
    SpinEdit1->setToolTip(
        QStringLiteral("k: the radius of the circle about Q that the inverse inverts in (world "
                       "units)"));
    SpinEdit2->setToolTip(
        QStringLiteral("d: the distance of the parallel curves from the curve (world units)"));
    Label1->setToolTip(SpinEdit1->toolTip());
    Label2->setToolTip(SpinEdit2->toolTip());

    buildLayerControls();
    buildMenus();
    statusBar = new QStatusBar(this);
    statusBar->setObjectName(QStringLiteral("statusBar"));
    statusLine = new QLabel(statusBar);
    statusLine->setObjectName(QStringLiteral("statusLine"));
    // The line never widens the window: what does not fit is cut at the right.
    statusLine->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    statusLine->setToolTip(
        QStringLiteral("The pointer's x and y, the point Q (world units), the zoom factor and "
                       "zoom mode; with Osculating Circle on, the parameter t and the radius r "
                       "of the circle at the curve point nearest Q"));
    statusBar->addWidget(statusLine, 1);
    layout()->addWidget(statusBar);
    // The drawing area and the strip keep their sizes: the window grows by the menu bar, the row
    // of the associated curves and the status bar.
    resize(width(), height() + menuBar->sizeHint().height() + Panel5->sizeHint().height() +
                        statusBar->sizeHint().height());

    connect(PaintBox1, &PaintBox::paintRequested, this, &TForm1::PaintBox1Paint);
    connect(PaintBox1, &PaintBox::mousePressed, this, &TForm1::PaintBox1MouseDown);
    connect(PaintBox1, &PaintBox::mouseMoved, this, &TForm1::PaintBox1MouseMove);
    connect(PaintBox1, &PaintBox::mouseReleased, this, &TForm1::PaintBox1MouseUp);
    connect(PaintBox1, &PaintBox::mouseLeft, this, &TForm1::PaintBox1MouseLeave);
    connect(PaintBox1, &PaintBox::wheelTurned, this, &TForm1::PaintBox1MouseWheel);
    connect(CheckBox1, &QCheckBox::clicked, this, &TForm1::CheckBox1Click);
    connect(CheckBox2, &QCheckBox::clicked, this, &TForm1::CheckBox2Click);
    for (QCheckBox* box : {CheckBox3, CheckBox4, CheckBox8, CheckBox5, CheckBox6, CheckBox7,
                           CheckBox9, CheckBox10, CheckBox11, CheckBox12, CheckBox13, CheckBox14})
        connect(box, &QCheckBox::clicked, this, &TForm1::CheckBox3Click);
    connect(SpeedButton1, &QToolButton::clicked, this, &TForm1::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TForm1::SpeedButton2Click);
    // `activated` comes once per choice from the list, also when the chosen item is already the
    // current one, and never for typing in the edit field or for changes made by the program.
    connect(ComboBox1, &QComboBox::activated, this, &TForm1::ComboBox1Change);
    // Enter on a typed name is a choice too, but Qt stays silent when the text is exactly that of
    // the current item: choosing the current curve again must still reset its view. Keystrokes
    // reach the combo box, the focus proxy of its edit field, which hands them on to the field
    // directly, past any filter on the field.
    ComboBox1->installEventFilter(this);
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    // Enter presses a focused button, as Space does.
    for (QAbstractButton* button :
         {static_cast<QAbstractButton*>(Button1), static_cast<QAbstractButton*>(SpeedButton1),
          static_cast<QAbstractButton*>(SpeedButton2)})
        button->installEventFilter(this);
    connect(SpinEdit1, &QDoubleSpinBox::valueChanged, this, &TForm1::SpinEdit1Change);
    connect(SpinEdit2, &QDoubleSpinBox::valueChanged, this, &TForm1::SpinEdit2Change);

    statusDue_.setSingleShot(true);
    statusDue_.setInterval(kStatusDuringDragMs);
    connect(&statusDue_, &QTimer::timeout, this, &TForm1::showStatus);

    // The record's initialisers have given the fields their starting values: no curve, no table,
    // no set, the first three layer switches on, the line lengths, no drag.
    loadCurveSet();
}

void TForm1::buildLayerControls()
{
    const std::pair<QCheckBox*, const char*> boxes[kLayerCount] = {
        {CheckBox1, "curve"},     {CheckBox2, "normals"},         {CheckBox3, "tangents"},
        {CheckBox4, "pedal"},     {CheckBox8, "inverse-pedal"},   {CheckBox5, "doddle"},
        {CheckBox6, "evolute"},   {CheckBox7, "tangent-evolute"}, {CheckBox9, "orthotomic"},
        {CheckBox10, "caustic"},  {CheckBox11, "inverse"},        {CheckBox12, "involute"},
        {CheckBox13, "parallel"}, {CheckBox14, "osculating"},
    };
    for (std::size_t i = 0; i < kLayerCount; ++i) {
        const auto& [box, name] = boxes[i];
        const LayerLegend& legend = legendOf(name);
        // The strip's eight keep their form's captions; the row's six take the legend's.
        if (box->text().isEmpty())
            box->setText(QString::fromLatin1(legend.caption));
        box->setToolTip(layerToolTip(legend));
        layerControls[i] = {box, name, nullptr};
    }
}

void TForm1::buildMenus()
{
    menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    layout()->setMenuBar(menuBar);

    const auto command = [this](QMenu* menu, const QString& text, const QKeySequence& keys,
                                auto handler) {
        QAction* action = menu->addAction(text);
        action->setShortcut(keys);
        connect(action, &QAction::triggered, this, handler);
        // Held by the window too, so the shortcut works whichever control has the focus.
        addAction(action);
        return action;
    };

    menuFile = menuBar->addMenu(QStringLiteral("&File"));
    actionExportPicture = command(menuFile, QStringLiteral("&Export Picture\u2026"),
                                  QKeySequence(Qt::CTRL | Qt::Key_E), &TForm1::exportPicture);
    actionCopyPicture = command(menuFile, QStringLiteral("&Copy Picture"),
                                QKeySequence(Qt::CTRL | Qt::Key_C), &TForm1::copyPicture);
    menuFile->addSeparator();
    actionQuit = command(menuFile, QStringLiteral("&Quit"), QKeySequence(Qt::CTRL | Qt::Key_Q),
                         &QWidget::close);

    menuView = menuBar->addMenu(QStringLiteral("&View"));
    actionZoomMode = menuView->addAction(QStringLiteral("Zoom &Mode"));
    actionZoomMode->setCheckable(true);
    actionZoomMode->setToolTip(SpeedButton1->toolTip());
    connect(actionZoomMode, &QAction::triggered, this, &TForm1::zoomModeTriggered);
    menuView->addSeparator();
    actionZoomIn =
        command(menuView, QStringLiteral("Zoom &In"), QKeySequence(Qt::Key_Plus), &TForm1::zoomIn);
    actionZoomIn->setShortcuts({QKeySequence(Qt::Key_Plus), QKeySequence(QKeySequence::ZoomIn)});
    actionZoomOut = command(menuView, QStringLiteral("Zoom &Out"), QKeySequence(Qt::Key_Minus),
                            &TForm1::zoomOut);
    actionZoomOut->setShortcuts({QKeySequence(Qt::Key_Minus), QKeySequence(QKeySequence::ZoomOut)});
    actionResetView = command(menuView, QStringLiteral("&Reset View"),
                              QKeySequence(Qt::CTRL | Qt::Key_0), &TForm1::SpeedButton2Click);

    menuCurves = menuBar->addMenu(QStringLiteral("&Curves"));
    actionNewCurve = command(menuCurves, QStringLiteral("&New Curve\u2026"),
                             QKeySequence(QKeySequence::New), &TForm1::newCurve);
    actionEditCurve = command(menuCurves, QStringLiteral("&Edit Curve\u2026"), QKeySequence(),
                              &TForm1::editCurve);
    actionDeleteCurve =
        command(menuCurves, QStringLiteral("&Delete Curve"), QKeySequence(), &TForm1::deleteCurve);
    actionEditCurve->setEnabled(false);
    actionDeleteCurve->setEnabled(false);

    menuLayers = menuBar->addMenu(QStringLiteral("&Layers"));
    menuLayers->setToolTipsVisible(true);
    for (LayerControl& layer : layerControls) {
        const LayerLegend& legend = legendOf(layer.name);
        QAction* action =
            menuLayers->addAction(swatch(legend.color), QString::fromLatin1(legend.caption));
        action->setCheckable(true);
        action->setChecked(layer.box->isChecked());
        action->setToolTip(layerToolTip(legend));
        QCheckBox* box = layer.box;
        connect(action, &QAction::triggered, this, [this, box](bool on) {
            box->setChecked(on);
            repaintPlot();
        });
        // Every change of the box, by the user or by the program, shows in the menu.
        connect(box, &QCheckBox::toggled, action, &QAction::setChecked);
        layer.action = action;
    }

    menuHelp = menuBar->addMenu(QStringLiteral("&Help"));
    actionConstructions = command(menuHelp, QStringLiteral("&Constructions"),
                                  QKeySequence(Qt::Key_F1), &TForm1::Button1Click);
    actionAbout =
        command(menuHelp, QStringLiteral("&About Vorbel"), QKeySequence(), &TForm1::showAbout);
}

void TForm1::PaintBox1Paint()
{
    repaintPlot();
}

void TForm1::CheckBox1Click()
{
    repaintPlot();
}

void TForm1::CheckBox2Click()
{
    repaintPlot();
}

void TForm1::CheckBox3Click()
{
    repaintPlot();
}

void TForm1::SpeedButton1Click()
{
    toggleZoomMode();
    showZoomMode();
}

void TForm1::PaintBox1MouseDown(Qt::MouseButton button, int X, int Y)
{
    mouseDown(toMouseButton(button), X, Y);
    repaintPlot();
}

void TForm1::SpeedButton2Click()
{
    resetView();
    showZoomMode();
    repaintPlot();
}

void TForm1::PaintBox1MouseMove(int X, int Y)
{
    pointerInside_ = true;
    pointerX_ = X;
    pointerY_ = Y;
    if (mouseMove(X, Y))
        repaintPlot();
    else
        showStatus();
}

void TForm1::PaintBox1MouseUp(Qt::MouseButton, int, int)
{
    mouseUp();
    statusDue_.stop();
    showStatus();
}

void TForm1::PaintBox1MouseLeave()
{
    pointerInside_ = false;
    showStatus();
}

void TForm1::PaintBox1MouseWheel(int X, int Y, int notches)
{
    // A notch away from the user zooms in by a zoom click's factor; a notch back undoes it, so
    // turning the wheel back brings the picture back.
    const double factor = notches > 0 ? kZoomInFactor : 1.0 / kZoomInFactor;
    for (int i = 0; i < std::abs(notches); ++i)
        wheelZoom(X, Y, factor);
    pointerInside_ = true;
    pointerX_ = X;
    pointerY_ = Y;
    repaintPlot();
}

void TForm1::ComboBox1Change()
{
    const int index = ComboBox1->currentIndex();
    if (index < 0)
        return;
    const QByteArray name = ComboBox1->itemText(index).toLatin1();
    selectCurveByName(name.constData());
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride && (watched == Memo1 || watched == Memo2)) {
        // Ctrl+C copies the text selected in a memo; only without a selection does it copy the
        // picture. (A read-only memo does not claim the key itself.)
        const auto* memo = static_cast<QPlainTextEdit*>(watched);
        if (static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy) &&
            memo->textCursor().hasSelection()) {
            event->accept();
            return true;
        }
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (!isEnterKey(key))
        return QWidget::eventFilter(watched, event);

    if (watched == ComboBox1) {
        const int index = ComboBox1->currentIndex();
        if (index >= 0 && ComboBox1->lineEdit()->text() == ComboBox1->itemText(index))
            ComboBox1Change();
        return false;
    }
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (button != nullptr && button->hasFocus()) {
        if (!key->isAutoRepeat())
            button->click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::Button1Click()
{
    if (helpWindow_ == nullptr) {
        helpWindow_ = new TForm2(this);
        // The form's width, unless the screen is narrower.
        const int available = screen()->availableGeometry().width();
        helpWindow_->resize(qMin(helpWindow_->width(), available), helpWindow_->height());
    }
    helpWindow_->reopen();
}

void TForm1::SpinEdit1Change(double value)
{
    inverseRadius = value;
    repaintPlot();
}

void TForm1::SpinEdit2Change(double value)
{
    offsetDistance = value;
    repaintPlot();
}

void TForm1::exportPicture()
{
    // Qt's own dialog, the same on every desktop.
    QFileDialog dialog(this, QStringLiteral("Export Picture"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    const QString png = QStringLiteral("PNG picture (*.png)");
    const QString svg = QStringLiteral("SVG document (*.svg)");
    dialog.setNameFilters({png, svg});
    // A name typed without an extension takes that of the chosen type.
    dialog.setDefaultSuffix(QStringLiteral("png"));
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, svg](const QString& filter) {
        dialog.setDefaultSuffix(filter == svg ? QStringLiteral("svg") : QStringLiteral("png"));
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString why = exportPictureTo(dialog.selectedFiles().constFirst());
    if (!why.isEmpty())
        QMessageBox::warning(this, QStringLiteral("Export Picture"), why);
}

QString TForm1::exportPictureTo(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    const bool asPng = suffix == QLatin1String("png");
    if (!asPng && suffix != QLatin1String("svg"))
        return QStringLiteral("Vorbel writes pictures as PNG (.png) or SVG (.svg): give %1 one of "
                              "these extensions.")
            .arg(QFileInfo(path).fileName());
    // The picture is that of the drawing area, pixel for pixel.
    const int width = PaintBox1->canvas().width();
    const int height = PaintBox1->canvas().height();
    if (width <= 0 || height <= 0)
        return QStringLiteral("The drawing area is empty: make it larger to export a picture.");
    const std::string bytes = asPng ? pngPicture(*this, width, height, checkedLayers())
                                    : svgPicture(*this, width, height, checkedLayers());
    if (bytes.empty())
        return QStringLiteral("The picture could not be encoded.");
    // Written whole or not at all: an old file of that name stays until the new one is complete.
    QSaveFile file(path);
    const auto size = static_cast<qint64>(bytes.size());
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes.data(), size) != size ||
        !file.commit())
        return QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
    return {};
}

void TForm1::copyPicture()
{
    const int width = PaintBox1->canvas().width();
    const int height = PaintBox1->canvas().height();
    if (width <= 0 || height <= 0)
        return;
    const std::string png = pngPicture(*this, width, height, checkedLayers());
    if (png.empty())
        return;
    const QByteArray bytes = QByteArray::fromStdString(png);
    auto* data = new QMimeData;
    data->setData(QStringLiteral("image/png"), bytes);
    data->setImageData(QImage::fromData(bytes, "PNG"));
    QGuiApplication::clipboard()->setMimeData(data);
}

void TForm1::zoomModeTriggered(bool on)
{
    if ((zoomMode == 1) != on)
        toggleZoomMode();
    showZoomMode();
}

void TForm1::zoomIn()
{
    setZoom(zoom * kZoomInFactor);
    repaintPlot();
}

void TForm1::zoomOut()
{
    setZoom(zoom * kZoomOutFactor);
    repaintPlot();
}

void TForm1::showAbout()
{
    QMessageBox::about(
        this, QStringLiteral("About Vorbel"),
        QStringLiteral("<h3>Vorbel %1</h3>"
                       "<p>A desktop explorer of plane curves: choose a curve and see the curves "
                       "built from it (its normals and tangents, pedal, evolute, inverse and "
                       "more) redrawn as you move the point Q.</p>")
            .arg(QStringLiteral(VORBEL_VERSION)));
}

void TForm1::loadCurveSet()
{
    loadCurves();
    ComboBox1->clear();
    for (int i = 0; i < curveCount; ++i)
        addSorted(ComboBox1, QString::fromLatin1(curveTable[i]->name));
    // The list selects its first item when filled from empty; the window system's list selects
    // nothing and leaves its edit field empty.
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->clearEditText();
    if (curveCount > 0)
        selectCurveByName(curveTable[0]->name);
}

void TForm1::selectCurveByName(const char* name)
{
    const int found = curveIndexByName(name);
    if (found != -1)
        selectCurve(found);
    repaintPlot();
}

void TForm1::selectCurve(int index)
{
    makeCurrent(index);
    showZoomMode();
    if (actionEditCurve != nullptr) {
        // Built-in curves are neither edited nor deleted.
        const bool typed = typedCurveAt(index) != nullptr;
        actionEditCurve->setEnabled(typed);
        actionDeleteCurve->setEnabled(typed);
    }
    if (currentCurve == nullptr)
        return;
    Memo1->setPlainText(memoText(currentCurve->formula));
    Memo2->setPlainText(memoText(currentCurve->description));
}

LayerSwitches TForm1::checkedLayers() const
{
    LayerSwitches switches = noLayers();
    for (const LayerControl& layer : layerControls)
        switches.*layerSwitch(layer.name) = layer.box->isChecked() ? 1 : 0;
    return switches;
}

void TForm1::applyView(const ViewSetup& setup, const LayerSwitches& layers)
{
    selectCurve(setup.curveIndex);
    if (currentCurve != nullptr) {
        const int item = ComboBox1->findText(QString::fromLatin1(currentCurve->name),
                                             Qt::MatchFixedString | Qt::MatchCaseSensitive);
        ComboBox1->setCurrentIndex(item);
    }
    applyViewSetup(*this, setup);
    for (const LayerControl& layer : layerControls)
        layer.box->setChecked(layers.*layerSwitch(layer.name) == 1);
    {
        // The boxes show the record's k and d; their change signals would repaint each time.
        const QSignalBlocker blockK(SpinEdit1);
        const QSignalBlocker blockD(SpinEdit2);
        SpinEdit1->setValue(inverseRadius);
        SpinEdit2->setValue(offsetDistance);
    }
    showZoomMode();
    repaintPlot();
}

void TForm1::repaintPlot()
{
    // Every pass takes the switches from the check boxes.
    const LayerSwitches switches = checkedLayers();
    PaintBox1->drawFrameChanges(
        [&](const DrawingArea& area) { return frameCache_.draw(*this, area, switches); });
    ++repaintCount;
    // Q, the curve and the switch change only with a repaint; the status line finds the circle
    // again when it next shows, not at every pointer move of a drag.
    osculatingDue_ = true;
    // While Q is dragged the line follows at a reading pace: laying out and drawing the label
    // at every pointer move would cost more than the drag step itself.
    if (dragging == 1)
        statusDue_.start();
    else
        showStatus();
}

void TForm1::showZoomMode()
{
    actionZoomMode->setChecked(zoomMode == 1);
    PaintBox1->setCursor(zoomMode == 1 ? zoomCursor_ : QCursor(Qt::ArrowCursor));
    showStatus();
}

QString TForm1::statusText() const
{
    QStringList parts;
    if (pointerInside_ && currentCurve != nullptr) {
        double x = 0.0;
        double y = 0.0;
        pixelToWorld(pointerX_, pointerY_, x, y);
        parts << QStringLiteral("x %1 y %2").arg(figure(x), figure(y));
    }
    parts << QStringLiteral("Q (%1, %2)").arg(figure(pedalPoint.x), figure(pedalPoint.y));
    parts << QStringLiteral("zoom %1").arg(figure(zoom));
    parts << (zoomMode == 1 ? QStringLiteral("zoom mode on") : QStringLiteral("zoom mode off"));
    if (CheckBox14->isChecked()) {
        parts << (osculating_.found ? QStringLiteral("osc. t %1 r %2")
                                          .arg(figure(osculating_.t), figure(osculating_.radius))
                                    : QStringLiteral("osc. none"));
    }
    return parts.join(QStringLiteral("  "));
}

void TForm1::showStatus()
{
    // Called before the bar exists, while the constructor selects the first curve.
    if (statusLine == nullptr)
        return;
    if (osculatingDue_) {
        osculating_ = CheckBox14->isChecked() && currentCurve != nullptr
                          ? osculatingCircleNearest(*currentCurve, tMin, tMax, tStep, pedalPoint)
                          : OsculatingCircle{};
        osculatingDue_ = false;
    }
    statusLine->setText(statusText());
}

int TForm1::currentIndex() const
{
    for (int i = 0; i < curveCount; ++i) {
        if (curveTable[i] == currentCurve)
            return i;
    }
    return -1;
}

void TForm1::refreshCurveList()
{
    const int current = currentIndex();
    ComboBox1->clear();
    for (int i = 0; i < curveCount; ++i)
        addSorted(ComboBox1, QString::fromLatin1(curveTable[i]->name));
    if (current >= 0) {
        ComboBox1->setCurrentIndex(
            ComboBox1->findText(QString::fromLatin1(curveTable[current]->name),
                                Qt::MatchFixedString | Qt::MatchCaseSensitive));
        Memo1->setPlainText(memoText(currentCurve->formula));
        Memo2->setPlainText(memoText(currentCurve->description));
    }
    const bool typed = typedCurveAt(current) != nullptr;
    actionEditCurve->setEnabled(typed);
    actionDeleteCurve->setEnabled(typed);
}

std::vector<std::string> TForm1::loadCurveFile(const std::string& path)
{
    std::vector<std::string> problems = loadTypedCurves(path);
    if (typedCurves.empty())
        return problems;
    // The list gets the typed names but keeps what it shows: at start, no item and an empty
    // field, as the built-ins alone leave it.
    const int shown = ComboBox1->currentIndex();
    const QString text = ComboBox1->currentText();
    refreshCurveList();
    if (shown < 0) {
        ComboBox1->setCurrentIndex(-1);
        ComboBox1->setEditText(text);
    }
    return problems;
}

std::string TForm1::previewDefinition(const std::string& definition)
{
    ParsedDefinition parsed = parseCurveDefinition(definition);
    if (!parsed.curve)
        return parsed.error.text();
    // The previewed curve is current before the one it replaces goes.
    makeCurrentCurve(parsed.curve.get());
    previewCurve_ = std::move(parsed.curve);
    Memo1->setPlainText(memoText(currentCurve->formula));
    Memo2->setPlainText(memoText(currentCurve->description));
    repaintPlot();
    return {};
}

void TForm1::runCurveDialog(const QString& title, const QString& definition, int replacing)
{
    qv_curve* const before = currentCurve;
    const double zoomBefore = zoom;
    const Point3 panBefore = panOffset;
    CurveDialog dialog(this, title, definition,
                       [this](const std::string& text) { return previewDefinition(text); });
    CurveChange change;
    if (dialog.exec() == QDialog::Accepted)
        change = defineTypedCurve(dialog.definition().toStdString(), replacing);
    if (!change.done) {
        // Cancelled: the curve and the view as they were before the preview.
        makeCurrentCurve(before);
        setZoom(zoomBefore);
        setPanOffset(panBefore.x, panBefore.y);
    }
    previewCurve_.reset();
    refreshCurveList();
    showZoomMode();
    repaintPlot();
    if (!change.message.empty())
        QMessageBox::warning(this, QStringLiteral("Vorbel"),
                             QString::fromStdString(change.message));
}

void TForm1::newCurve()
{
    runCurveDialog(QStringLiteral("New Curve"),
                   QStringLiteral("x(t) = cos(3*t); y(t) = sin(2*t); name = My curve"), -1);
}

void TForm1::editCurve()
{
    const int index = currentIndex();
    const qv_curve_typed* typed = typedCurveAt(index);
    if (typed == nullptr)
        return;
    runCurveDialog(QStringLiteral("Edit Curve"), QString::fromStdString(typed->definition), index);
}

void TForm1::deleteCurve()
{
    const int index = currentIndex();
    if (typedCurveAt(index) == nullptr)
        return;
    const CurveChange change = deleteTypedCurve(index);
    selectCurve(currentIndex());
    refreshCurveList();
    repaintPlot();
    if (!change.message.empty())
        QMessageBox::warning(this, QStringLiteral("Vorbel"),
                             QString::fromStdString(change.message));
}
