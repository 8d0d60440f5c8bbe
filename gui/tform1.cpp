#include "gui/tform1.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QBitmap>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QIcon>
#include <QInputDialog>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSettings>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QStringList>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "curves/copy_text.h"
#include "curves/implicit_curve.h"
#include "curves/typed_construction.h"
#include "curves/typed_curve.h"
#include "files/picture_export.h"
#include "files/scene_file.h"
#include "files/tikz_picture.h"
#include "files/view_options.h"
#include "gui/constants_panel.h"
#include "gui/curve_dialog.h"
#include "gui/definition_editor.h"
#include "gui/field_undo.h"
#include "gui/layer_strip.h"
#include "gui/number_field.h"
#include "gui/paint_box.h"
#include "gui/scene_document.h"
#include "gui/t_row.h"
#include "gui/unit2.h"
#include "render/construction.h"
#include "render/layer_table.h"
#include "render/plot.h"
#include "render/theme.h"
#include "render/typed_layers.h"
#include "ui_TForm1.h"

namespace {

// How often the status line follows Q while it is dragged (milliseconds): 20 times a second.
constexpr int kStatusDuringDragMs = 50;

// Heights of the drawing area and of the control strip under it when the window opens.
constexpr int kDrawingAreaHeight = 455;
constexpr int kControlStripHeight = 114;
// The smallest drawing area the window keeps when it is shrunk (pixels).
constexpr int kMinimumAreaWidth = 160;
constexpr int kMinimumAreaHeight = 120;
// Room left for the window manager's frame round the window, which is not known before the window
// is shown (pixels).
constexpr int kFrameAllowance = 40;
// The glyphs' background colour, shown as transparent.
const QColor kGlyphBackground(192, 192, 192);
// The zoom cursor's hot spot: the middle of the magnifier's lens in zoom.xpm (pixels).
constexpr int kZoomCursorHotX = 9;
constexpr int kZoomCursorHotY = 8;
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

// The kinds of step that consecutive changes merge into one undo step.
enum MergeKind {
    kNoMerge = 0,
    kInverseRadiusEdit = 1,
    kOffsetEdit,
    kWheelZoom,
    kTEdit,
    kQKeys,
    kConstantEdit
};

// Q moves this many pixels per arrow key, and with Shift ten times as far; t this many steps
// of the curve's sweep per [ or ], and with Shift ten.
constexpr int kKeyStep = 1;
constexpr int kShiftSteps = 10;

// How long the status line says that a typed name is no curve's, or why a number field refused
// its text, before it shows the view again.
constexpr int kNoticeMs = 5000;
// The last choice of View > Equal Scales, for the next window that opens without a view of its own.
const QString kEqualScalesKey = QStringLiteral("equalScales");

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
    drawingArea_ = form.PaintBox1;
    zoomButton_ = form.SpeedButton1;
    resetButton_ = form.SpeedButton2;
    helpButton_ = form.Button1;
    curveList_ = form.ComboBox1;
    formulaMemo_ = form.Memo1;
    descriptionMemo_ = form.Memo2;
    inverseRadiusBox_ = form.SpinEdit1;
    offsetBox_ = form.SpinEdit2;
    associatedRow_ = form.Panel5;
    form.Splitter1->setSizes({kDrawingAreaHeight, kControlStripHeight});
    zoomButton_->setIcon(glyph(QStringLiteral(":/forms/zoom.xpm")));
    resetButton_->setIcon(glyph(QStringLiteral(":/forms/reset.xpm")));
    zoomCursor_ =
        QCursor(glyphPixmap(QStringLiteral(":/forms/zoom.xpm")), kZoomCursorHotX, kZoomCursorHotY);
    // Where the form's font is not installed its substitute may be wider: a check box grows to show
    // its whole caption rather than cut it, and the speed buttons stay on top of any overlap.
    for (QCheckBox* box : form.Panel2->findChildren<QCheckBox*>())
        box->resize(qMax(box->width(), box->sizeHint().width()), box->height());
    zoomButton_->raise();
    resetButton_->raise();
    // The magnifier stays pressed while zoom mode is on: it shows the mode as well as switching it.
    zoomButton_->setCheckable(true);
    zoomButton_->setToolTip(
        QStringLiteral("Zoom mode: a left click zooms in, a right click zooms out, a middle "
                       "click recentres"));
    resetButton_->setToolTip(
        QStringLiteral("Reset view (1:1): the curve's own window, zoom mode off (Ctrl+0)"));
    helpButton_->setToolTip(QStringLiteral("Constructions: what each layer is (F1)"));
    showCaret(formulaMemo_);
    showCaret(descriptionMemo_);
    formulaMemo_->installEventFilter(this);
    descriptionMemo_->installEventFilter(this);
    inverseRadiusBox_->setValue(state_.scene.inverseRadius);
    offsetBox_->setValue(state_.scene.offsetDistance);
    inverseRadiusBox_->setToolTip(
        QStringLiteral("k: the radius of the circle about Q that the inverse inverts in (world "
                       "units)"));
    offsetBox_->setToolTip(
        QStringLiteral("d: the distance of the parallel curves from the curve (world units)"));
    form.Label1->setToolTip(inverseRadiusBox_->toolTip());
    form.Label2->setToolTip(offsetBox_->toolTip());

    reader_ = new DefinitionReader(this);
    document_ = new SceneDocument(*this, state_, undoStack_, *drawingArea_);
    editor_ = new DefinitionEditor(*this, *drawingArea_, state_, undoStack_, *this, *reader_);
    buildMenus();
    tRow_ = new TRow(this);
    layout()->addWidget(tRow_);
    constants_ =
        new ConstantsPanel(*this, *tRow_, *associatedRow_, *inverseRadiusBox_, *offsetBox_);
    statusBar_ = new QStatusBar(this);
    statusBar_->setObjectName(QStringLiteral("statusBar"));
    statusLine_ = new QLabel(statusBar_);
    statusLine_->setObjectName(QStringLiteral("statusLine"));
    // The line never widens the window: what does not fit is cut at the right.
    statusLine_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    statusLine_->setToolTip(
        QStringLiteral("The pointer's x and y, the point Q (world units), the zoom factor and "
                       "zoom mode; with Osculating Circle on, the parameter t and the radius r "
                       "of the circle at the curve point nearest Q"));
    statusBar_->addWidget(statusLine_, 1);
    layout()->addWidget(statusBar_);
    frames_ = new FrameRenderer(*drawingArea_, *statusBar_);
    connect(frames_, &FrameRenderer::frameShown, this, &TForm1::showStatus);
    // The drawing area and the strip keep their sizes: the window grows by the menu bar, the row
    // of the associated curves and the status bar.
    resize(width(), height() + menuBar_->sizeHint().height() + associatedRow_->sizeHint().height() +
                        tRow_->sizeHint().height() + statusBar_->sizeHint().height());
    // The constants' row shows only for a typed curve with constants: it grows the window then.
    // The window shrinks no further than keeps a drawing area and every control whole: the strip
    // places its controls itself, so it keeps the size the form gives it, and the splitter never
    // collapses either side.
    form.Splitter1->setChildrenCollapsible(false);
    drawingArea_->setMinimumSize(kMinimumAreaWidth, kMinimumAreaHeight);
    form.Panel2->setMinimumSize(form.Panel2->size());
    // The form's width is what its controls were laid out for; its height may lose all but a
    // small drawing area.
    setMinimumSize(width(), height() - (kDrawingAreaHeight - kMinimumAreaHeight));

    connect(drawingArea_, &PaintBox::paintRequested, this, &TForm1::repaintPlot);
    connect(drawingArea_, &PaintBox::mousePressed, this, &TForm1::pressArea);
    connect(drawingArea_, &PaintBox::mouseMoved, this, &TForm1::moveOverArea);
    connect(drawingArea_, &PaintBox::mouseReleased, this, &TForm1::releaseArea);
    connect(drawingArea_, &PaintBox::mouseLeft, this, &TForm1::leaveArea);
    connect(drawingArea_, &PaintBox::wheelTurned, this, &TForm1::turnWheel);
    connect(zoomButton_, &QToolButton::clicked, this, &TForm1::toggleZoomMode);
    connect(resetButton_, &QToolButton::clicked, this, &TForm1::resetView);
    // `activated` comes once per choice from the list, also when the chosen item is already the
    // current one, and never for typing in the edit field or for changes made by the program.
    connect(curveList_, &QComboBox::activated, this, &TForm1::chooseCurve);
    // Enter on a typed name is a choice too, but Qt stays silent when the text is exactly that of
    // the current item: choosing the current curve again must still reset its view. Keystrokes
    // reach the combo box, the focus proxy of its edit field, which hands them on to the field
    // directly, past any filter on the field.
    curveList_->installEventFilter(this);
    connect(helpButton_, &QPushButton::clicked, this, &TForm1::showHelp);
    // Enter presses a focused button, as Space does.
    for (QAbstractButton* button :
         {static_cast<QAbstractButton*>(helpButton_), static_cast<QAbstractButton*>(zoomButton_),
          static_cast<QAbstractButton*>(resetButton_)})
        button->installEventFilter(this);
    leaveCommittedUndoToWindow(*inverseRadiusBox_);
    leaveCommittedUndoToWindow(*offsetBox_);
    connect(inverseRadiusBox_, &QDoubleSpinBox::valueChanged, this, &TForm1::changeK);
    connect(offsetBox_, &QDoubleSpinBox::valueChanged, this, &TForm1::changeD);
    connect(inverseRadiusBox_, &NumberField::refused, this,
            [this](const QString& message) { showRefusal(QStringLiteral("k"), message); });
    connect(offsetBox_, &NumberField::refused, this,
            [this](const QString& message) { showRefusal(QStringLiteral("d"), message); });

    connect(layerStrip_, &LayerStrip::layerSwitched, this, &TForm1::switchLayer);
    connect(layerStrip_, &LayerStrip::constructionSwitched, this, &TForm1::switchConstruction);
    connect(layerStrip_, &LayerStrip::newConstructionAsked, editor_,
            &DefinitionEditor::newConstruction);
    connect(layerStrip_, &LayerStrip::editConstructionAsked, editor_,
            &DefinitionEditor::editConstruction);
    connect(layerStrip_, &LayerStrip::deleteConstructionAsked, editor_,
            &DefinitionEditor::deleteConstruction);
    connect(tRow_, &TRow::tMoved, this, &TForm1::moveT);
    connect(tRow_, &TRow::playToggled, this, [this](bool on) { play(on ? kPlayT : ""); });
    connect(tRow_, &TRow::runSecondsChanged, this, &TForm1::setRunSeconds);
    connect(tRow_, &TRow::ticked, this, &TForm1::playTick);
    connect(tRow_, &TRow::refused, this, &TForm1::showRefusal);
    connect(constants_, &ConstantsPanel::refused, this, &TForm1::showRefusal);
    connect(constants_, &ConstantsPanel::constantChanged, this, &TForm1::changeConstant);
    connect(constants_, &ConstantsPanel::playAsked, this, &TForm1::play);
    connect(document_, &SceneDocument::opened, this, &TForm1::showOpened);
    connect(document_, &SceneDocument::changedOnDisk, this, &TForm1::showReloaded);
    connect(document_, &SceneDocument::curveFileChanged, this, &TForm1::reloadTypedCurves);
    connect(document_, &SceneDocument::readingStarted, this, [this](const QString& fileName) {
        statusBar_->showMessage(QStringLiteral("Reading %1\u2026").arg(fileName), kNoticeMs);
    });
    connect(document_, &SceneDocument::openRefused, this, [this](const QString& why) {
        statusBar_->clearMessage();
        emit sceneRefused(why);
    });
    connect(editor_, &DefinitionEditor::curvePreviewed, this, [this] {
        showCurveTexts();
        repaintPlot();
    });
    connect(editor_, &DefinitionEditor::constructionPreviewed, this, &TForm1::repaintPlot);
    connect(editor_, &DefinitionEditor::curveDialogClosed, this, [this] {
        refreshCurveList();
        showSceneControls();
        showZoomMode();
        repaintPlot();
    });
    connect(editor_, &DefinitionEditor::constructionDialogClosed, this, [this] {
        showSceneControls();
        repaintPlot();
    });
    connect(editor_, &DefinitionEditor::said, statusLine_, &QLabel::setText);

    statusDue_.setSingleShot(true);
    statusDue_.setInterval(kStatusDuringDragMs);
    connect(&statusDue_, &QTimer::timeout, this, &TForm1::showStatus);
    // The drawing area's own keys: arrows move Q, [ and ] step t, Space plays. Tab reaches it
    // after the d field, so the window still opens with the focus on the first of the switches.
    drawingArea_->installEventFilter(this);
    setTabOrder(offsetBox_, drawingArea_);
    setAcceptDrops(true);

    // The check boxes give the first scene its layers: of them, only "Curve" starts checked.
    state_.scene.layers = layerStrip_->checkedInForm();
    // The Layers menu's actions start in step with the boxes.
    showSceneControls();
    loadCurveSet();
}

TForm1::~TForm1()
{
    // The stack outlives the members declared after it, and clearing a stack that is not clean
    // says so: the title must not follow it then.
    disconnect(&undoStack_, nullptr, this, nullptr);
    disconnect(&undoStack_, nullptr, document_, nullptr);
    // The controls go after this destructor, with QWidget's: a field that loses the focus or a
    // box that is cleared then must not call back into a window that is no longer whole.
    for (QObject* child : findChildren<QObject*>())
        child->blockSignals(true);
}

QString TForm1::sceneFile() const
{
    return document_->sceneFile();
}

const std::vector<std::string>& TForm1::constructionProblems() const
{
    return editor_->constructionProblems();
}

void TForm1::buildMenus()
{
    menuBar_ = new QMenuBar(this);
    menuBar_->setObjectName(QStringLiteral("menuBar"));
    layout()->setMenuBar(menuBar_);

    const auto command = [this](QMenu* menu, const QString& text, const char* objectName,
                                const QKeySequence& keys, auto handler) {
        QAction* action = menu->addAction(text);
        action->setObjectName(QLatin1String(objectName));
        action->setShortcut(keys);
        connect(action, &QAction::triggered, this, handler);
        // Held by the window too, so the shortcut works whichever control has the focus.
        addAction(action);
        return action;
    };
    const auto menu = [this](const QString& title, const char* objectName) {
        QMenu* added = menuBar_->addMenu(title);
        added->setObjectName(QLatin1String(objectName));
        return added;
    };

    QMenu* fileMenu = menu(QStringLiteral("&File"), "menuFile");
    document_->addCommands(*fileMenu);
    fileMenu->addSeparator();
    command(fileMenu, QStringLiteral("&Quit"), "actionQuit", QKeySequence(Qt::CTRL | Qt::Key_Q),
            &QWidget::close);

    QMenu* editMenu = menu(QStringLiteral("&Edit"), "menuEdit");
    QAction* undo = undoStack_.createUndoAction(editMenu, QStringLiteral("&Undo"));
    undo->setObjectName(QStringLiteral("actionUndo"));
    undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    QAction* redo = undoStack_.createRedoAction(editMenu, QStringLiteral("&Redo"));
    redo->setObjectName(QStringLiteral("actionRedo"));
    // Where the desktop's Redo is Ctrl+Shift+Z already, naming it twice would make the key an
    // ambiguous shortcut that triggers nothing.
    QList<QKeySequence> redoKeys{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)};
    for (const QKeySequence& keys : QKeySequence::keyBindings(QKeySequence::Redo)) {
        if (!redoKeys.contains(keys))
            redoKeys << keys;
    }
    redo->setShortcuts(redoKeys);
    editMenu->addAction(undo);
    editMenu->addAction(redo);
    addAction(undo);
    addAction(redo);

    QMenu* viewMenu = menu(QStringLiteral("&View"), "menuView");
    zoomModeAction_ = viewMenu->addAction(QStringLiteral("Zoom &Mode"));
    zoomModeAction_->setObjectName(QStringLiteral("actionZoomMode"));
    zoomModeAction_->setCheckable(true);
    zoomModeAction_->setToolTip(zoomButton_->toolTip());
    connect(zoomModeAction_, &QAction::triggered, this, &TForm1::setZoomMode);
    viewMenu->addSeparator();
    QAction* zoomIn = command(viewMenu, QStringLiteral("Zoom &In"), "actionZoomIn",
                              QKeySequence(Qt::Key_Plus), &TForm1::zoomIn);
    zoomIn->setShortcuts({QKeySequence(Qt::Key_Plus), QKeySequence(QKeySequence::ZoomIn)});
    QAction* zoomOut = command(viewMenu, QStringLiteral("Zoom &Out"), "actionZoomOut",
                               QKeySequence(Qt::Key_Minus), &TForm1::zoomOut);
    zoomOut->setShortcuts({QKeySequence(Qt::Key_Minus), QKeySequence(QKeySequence::ZoomOut)});
    command(viewMenu, QStringLiteral("&Reset View"), "actionResetView",
            QKeySequence(Qt::CTRL | Qt::Key_0), &TForm1::resetView);
    viewMenu->addSeparator();
    fineAction_ = viewMenu->addAction(QStringLiteral("&Fine Drawing"));
    fineAction_->setObjectName(QStringLiteral("actionFineDrawing"));
    fineAction_->setCheckable(true);
    fineAction_->setToolTip(
        QStringLiteral("Draw a built-in curve and its layers to the pixel, as a typed curve "
                       "without samples always is: faithful, but slower"));
    connect(fineAction_, &QAction::triggered, this, &TForm1::setFineDrawing);
    tCursorAction_ =
        command(viewMenu, QStringLiteral("Construction at &t"), "actionConstructionAtT",
                QKeySequence(Qt::CTRL | Qt::Key_T), &TForm1::setTCursor);
    tCursorAction_->setCheckable(true);
    qFollowsAction_ = viewMenu->addAction(QStringLiteral("&Q Follows t"));
    qFollowsAction_->setObjectName(QStringLiteral("actionQFollowsT"));
    qFollowsAction_->setCheckable(true);
    qFollowsAction_->setToolTip(QStringLiteral("Keep Q at the t-cursor's point P(t) as t moves"));
    connect(qFollowsAction_, &QAction::triggered, this, &TForm1::setQFollowsT);
    command(viewMenu, QStringLiteral("&Place Q\u2026"), "actionPlaceQ", QKeySequence(),
            &TForm1::placeQ);
    tCursorAction_->setToolTip(
        QStringLiteral("Show, for each layer that is on, how it is made at the curve point P(t)"));
    equalScalesAction_ = viewMenu->addAction(QStringLiteral("&Equal Scales"));
    equalScalesAction_->setObjectName(QStringLiteral("actionEqualScales"));
    equalScalesAction_->setCheckable(true);
    equalScalesAction_->setToolTip(
        QStringLiteral("Widen the view along one axis so that a world unit is as many pixels "
                       "across as down: a circle is drawn round"));
    connect(equalScalesAction_, &QAction::triggered, this, &TForm1::setEqualScales);
    QMenu* themeMenu = viewMenu->addMenu(QStringLiteral("&Theme"));
    themeMenu->setObjectName(QStringLiteral("menuTheme"));
    auto* themes = new QActionGroup(themeMenu);
    for (const Theme theme : {Theme::Dark, Theme::Light}) {
        QAction* action = themeMenu->addAction(theme == Theme::Dark ? QStringLiteral("&Dark")
                                                                    : QStringLiteral("&Light"));
        action->setObjectName(QStringLiteral("actionTheme_") + QLatin1String(themeName(theme)));
        action->setCheckable(true);
        action->setActionGroup(themes);
        action->setToolTip(theme == Theme::Dark
                               ? QStringLiteral("A grey background, the layers in bright colours")
                               : QStringLiteral("A white background, the layers in colours that "
                                                "stand out on it: for paper and projectors"));
        connect(action, &QAction::triggered, this, [this, theme] { setTheme(theme); });
        themeActions_[theme == Theme::Dark ? 0 : 1] = action;
    }
    QMenu* widthMenu = viewMenu->addMenu(QStringLiteral("Line &Width"));
    widthMenu->setObjectName(QStringLiteral("menuLineWidth"));
    auto* widths = new QActionGroup(widthMenu);
    for (int width = kMinLineWidth; width <= kMaxLineWidth; ++width) {
        QAction* action = widthMenu->addAction(
            width == 1 ? QStringLiteral("&1 Pixel") : QStringLiteral("&%1 Pixels").arg(width));
        action->setObjectName(QStringLiteral("actionLineWidth_%1").arg(width));
        action->setCheckable(true);
        action->setActionGroup(widths);
        connect(action, &QAction::triggered, this, [this, width] { setLineWidth(width); });
        lineWidthActions_[width - kMinLineWidth] = action;
    }

    editor_->addCurveCommands(*menu(QStringLiteral("&Curves"), "menuCurves"));
    layerStrip_ = new LayerStrip(*this, *menu(QStringLiteral("&Layers"), "menuLayers"));

    QMenu* helpMenu = menu(QStringLiteral("&Help"), "menuHelp");
    command(helpMenu, QStringLiteral("&Constructions"), "actionConstructions",
            QKeySequence(Qt::Key_F1), &TForm1::showHelp);
    command(helpMenu, QStringLiteral("&About Vorbel"), "actionAbout", QKeySequence(),
            &TForm1::showAbout);
}

AreaSize TForm1::areaSize() const
{
    return {drawingArea_->canvas().width(), drawingArea_->canvas().height()};
}

void TForm1::switchLayer(std::size_t row, bool on)
{
    if (state_.scene.layers.test(row) == on)
        return;
    const Scene before = state_.scene;
    state_.scene.layers.set(row, on);
    commitScene(before, on ? QStringLiteral("Show %1").arg(QLatin1String(kLayers[row].caption))
                           : QStringLiteral("Hide %1").arg(QLatin1String(kLayers[row].caption)));
}

void TForm1::switchConstruction(std::size_t index, bool on)
{
    if (index >= state_.scene.constructions.size() || state_.scene.constructions[index].on == on)
        return;
    const Scene before = state_.scene;
    state_.scene.constructions[index].on = on;
    const ParsedConstruction parsed =
        parseConstruction(state_.scene.constructions[index].definition);
    const QString name = parsed.construction != nullptr
                             ? QString::fromStdString(parsed.construction->name)
                             : QStringLiteral("Construction");
    commitScene(before,
                on ? QStringLiteral("Show %1").arg(name) : QStringLiteral("Hide %1").arg(name));
}

void TForm1::toggleZoomMode()
{
    state_.toggleZoomMode();
    showZoomMode();
}

bool TForm1::moveTToPointer(int X, int Y)
{
    const qv_curve* curve = state_.currentCurve();
    if (curve == nullptr)
        return false;
    const AreaSize area = areaSize();
    const Point3 world = state_.screenMapping(area.width, area.height).toWorld(X, Y);
    double t = state_.scene.t;
    if (!nearestParameter(*curve, curve->tMin, curve->tMax, curve->tStep, world, t))
        return false;
    const Scene before = state_.scene;
    state_.setT(t);
    showSceneControls();
    return before != state_.scene;
}

void TForm1::pressArea(Qt::MouseButton button, int X, int Y)
{
    // Shift with the left button drags P along the curve instead of Q: held only while wanted,
    // it needs no mode to remember, and a plain press moves Q as it always has.
    if (button == Qt::LeftButton && (QApplication::keyboardModifiers() & Qt::ShiftModifier) &&
        state_.zoomMode == 0) {
        tDragStart_ = state_.scene;
        draggingT_ = true;
        if (moveTToPointer(X, Y))
            repaintPlot();
        return;
    }
    const Scene before = state_.scene;
    state_.mouseDown(areaSize(), toMouseButton(button), X, Y);
    if (state_.dragging == 1) {
        // The drag is one step, made when it ends.
        dragStart_ = before;
        repaintPlot();
        return;
    }
    commitScene(before, QStringLiteral("Zoom"));
}

void TForm1::resetView()
{
    const Scene before = state_.scene;
    state_.resetView();
    showZoomMode();
    commitScene(before, QStringLiteral("Reset View"));
}

void TForm1::moveOverArea(int X, int Y)
{
    pointerInside_ = true;
    pointerX_ = X;
    pointerY_ = Y;
    if (draggingT_) {
        if (moveTToPointer(X, Y))
            repaintPlot();
        return;
    }
    if (state_.mouseMove(areaSize(), X, Y))
        repaintPlot();
    else
        showStatus();
}

void TForm1::releaseArea(Qt::MouseButton, int, int)
{
    if (draggingT_) {
        draggingT_ = false;
        if (tDragStart_ != state_.scene)
            undoStack_.push(new SceneStep(*this, tDragStart_, state_.scene,
                                          QStringLiteral("Move t"), kNoMerge, true));
        showStatus();
        return;
    }
    const bool wasDragging = state_.dragging == 1;
    state_.mouseUp();
    statusDue_.stop();
    if (wasDragging && dragStart_ != state_.scene)
        undoStack_.push(new SceneStep(*this, dragStart_, state_.scene, QStringLiteral("Move Q"),
                                      kNoMerge, true));
    showStatus();
}

void TForm1::leaveArea()
{
    pointerInside_ = false;
    showStatus();
}

void TForm1::turnWheel(int X, int Y, int notches)
{
    // A notch away from the user zooms in by a zoom click's factor; a notch back undoes it, so
    // turning the wheel back brings the picture back.
    const Scene before = state_.scene;
    const double factor = notches > 0 ? kZoomInFactor : 1.0 / kZoomInFactor;
    for (int i = 0; i < std::abs(notches); ++i)
        state_.wheelZoom(areaSize(), X, Y, factor);
    pointerInside_ = true;
    pointerX_ = X;
    pointerY_ = Y;
    commitScene(before, QStringLiteral("Zoom"), kWheelZoom);
}

void TForm1::chooseCurve()
{
    if (leavingCurveList_)
        return;
    const int index = curveList_->currentIndex();
    if (index < 0)
        return;
    const QByteArray name = curveList_->itemText(index).toLatin1();
    selectCurveByName(name.constData());
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride &&
        (watched == formulaMemo_ || watched == descriptionMemo_)) {
        // Ctrl+C copies the text selected in a memo; only without a selection does it copy the
        // picture. (A read-only memo does not claim the key itself.)
        const auto* memo = static_cast<QPlainTextEdit*>(watched);
        if (static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy) &&
            memo->textCursor().hasSelection()) {
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::FocusOut && watched == curveList_) {
        // Leaving the box chooses nothing. The combo box would take a name its field shows that
        // an item also has (a scene's curve with moved constants, say) as a choice of that item.
        const QScopedValueRollback<bool> leaving(leavingCurveList_, true);
        static_cast<QObject*>(curveList_)->event(event);
        showCurveInList();
        return true;
    }
    if (event->type() == QEvent::KeyPress && watched == drawingArea_ &&
        areaKey(*static_cast<QKeyEvent*>(event)))
        return true;
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (!isEnterKey(key))
        return QWidget::eventFilter(watched, event);

    if (watched == curveList_) {
        const int index = curveList_->currentIndex();
        const QString typed = curveList_->lineEdit()->text();
        if (index >= 0 && typed == curveList_->itemText(index))
            chooseCurve();
        // A name no curve has chooses nothing; the status line says so rather than stay silent.
        else if (!typed.isEmpty() && state_.curveIndexByName(typed.toLatin1().constData()) < 0)
            statusBar_->showMessage(
                QStringLiteral("There is no curve named \u201c%1\u201d").arg(typed), kNoticeMs);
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

void TForm1::showHelp()
{
    if (helpWindow_ == nullptr) {
        helpWindow_ = new TForm2(this);
        // The form's width, unless the screen is narrower.
        const QRect screenArea = screen()->availableGeometry();
        const int available = screenArea.width();
        helpWindow_->resize(qMin(helpWindow_->width(), available), helpWindow_->height());
        // Beside this window, right or left, where it fits, rather than over it.
        const QRect main = frameGeometry();
        const int wide = helpWindow_->width() + kFrameAllowance;
        if (main.right() + wide <= screenArea.right())
            helpWindow_->move(main.right() + 1, main.top());
        else if (main.left() - wide >= screenArea.left())
            helpWindow_->move(main.left() - wide, main.top());
    }
    helpWindow_->reopen();
}

void TForm1::changeK(double value)
{
    const Scene before = state_.scene;
    state_.scene.inverseRadius = value;
    commitScene(before, QStringLiteral("Change k"), kInverseRadiusEdit);
}

void TForm1::changeD(double value)
{
    const Scene before = state_.scene;
    state_.scene.offsetDistance = value;
    commitScene(before, QStringLiteral("Change d"), kOffsetEdit);
}

void TForm1::setFineDrawing(bool on)
{
    const Scene before = state_.scene;
    state_.scene.fine = on;
    commitScene(before, QStringLiteral("Fine Drawing"));
}

void TForm1::placeQ()
{
    const Point3& q = state_.scene.pedalPoint;
    bool accepted = false;
    const QString text = QInputDialog::getText(
        this, QStringLiteral("Place Q"), QStringLiteral("Q as x, y (world units):"),
        QLineEdit::Normal, QStringLiteral("%1, %2").arg(q.x, 0, 'g', 17).arg(q.y, 0, 'g', 17),
        &accepted);
    if (!accepted)
        return;
    // The same rule as --q, spaces after the comma allowed.
    ViewSetup setup;
    LayerSet layers;
    const std::string why = parseViewOption(
        "--q", text.simplified().remove(QLatin1Char(' ')).toStdString(), state_, setup, layers);
    if (!why.empty()) {
        QMessageBox::warning(this, QStringLiteral("Place Q"),
                             QString::fromStdString(why.substr(why.find(": ") + 2)));
        return;
    }
    const Scene before = state_.scene;
    state_.scene.pedalPoint = {setup.qX, setup.qY, 0.0};
    commitScene(before, QStringLiteral("Place Q"));
}

void TForm1::setTCursor(bool on)
{
    const Scene before = state_.scene;
    if (on)
        state_.setT(state_.scene.t);
    else
        state_.scene.tCursor = false;
    commitScene(before, on ? QStringLiteral("Construction at t") : QStringLiteral("Hide t"));
}

void TForm1::setQFollowsT(bool on)
{
    const Scene before = state_.scene;
    state_.scene.animation.qFollowsT = on;
    if (on && state_.scene.tCursor)
        state_.setT(state_.scene.t);
    commitScene(before, QStringLiteral("Q Follows t"));
}

void TForm1::moveT(double t)
{
    const Scene before = state_.scene;
    state_.setT(t);
    const QScopedValueRollback<bool> moving(tMoving_, true);
    commitScene(before, QStringLiteral("Move t"), kTEdit);
}

void TForm1::play(const std::string& what)
{
    state_.scene.animation.playing = what;
    if (what == kPlayT && !state_.scene.tCursor)
        setTCursor(true);
    showPlaying();
}

void TForm1::setRunSeconds(double seconds)
{
    // The speed is no step of the undo stack, as Play and Pause are not.
    state_.scene.animation.runSeconds = seconds;
    document_->showTitle();
}

void TForm1::showPlaying()
{
    const std::string& playing = state_.scene.animation.playing;
    tRow_->showPlaying(playing);
    constants_->showPlaying(playing);
    document_->showTitle();
}

Scene TForm1::keepingPlay(Scene scene) const
{
    scene.animation.playing = state_.scene.animation.playing;
    scene.animation.runSeconds = state_.scene.animation.runSeconds;
    return scene;
}

bool TForm1::playConstant(double fraction)
{
    const auto* typed = dynamic_cast<const qv_curve_typed*>(state_.currentCurve());
    if (typed == nullptr)
        return false;
    const std::string name = state_.scene.animation.playing;
    const std::optional<ConstantsPanel::Range> range = constants_->rangeOf(name);
    if (!range)
        return false;
    for (const qv_curve_typed::Constant& constant : typed->constants) {
        if (constant.name == name) {
            const double value = runOn(constant.value, range->low, range->high, fraction);
            const Scene before = state_.scene;
            if (!state_.setConstant(name, value).done)
                return false;
            keepViewOf(before);
            return true;
        }
    }
    return false;
}

void TForm1::playTick(double seconds)
{
    // Play moves the animation on without filling the undo stack: each tick shows the scene.
    Scene playing = state_.scene;
    const double fraction = seconds / state_.scene.animation.runSeconds;
    if (state_.scene.animation.playing == kPlayT) {
        state_.playT(fraction);
    } else if (!playConstant(fraction)) {
        // The curve shown has no such constant (another was chosen): Play stops.
        state_.scene.animation.playing.clear();
        showPlaying();
        return;
    }
    std::swap(playing, state_.scene);
    const QScopedValueRollback<bool> moving(tMoving_, true);
    showScene(playing);
}

bool TForm1::areaKey(const QKeyEvent& key)
{
    const bool shift = (key.modifiers() & Qt::ShiftModifier) != 0;
    const int steps = shift ? kShiftSteps : kKeyStep;
    const Scene before = state_.scene;
    switch (key.key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const int dx = key.key() == Qt::Key_Left ? -steps : key.key() == Qt::Key_Right ? steps : 0;
        const int dy = key.key() == Qt::Key_Up ? -steps : key.key() == Qt::Key_Down ? steps : 0;
        state_.moveQByPixels(areaSize(), dx, dy);
        commitScene(before, QStringLiteral("Move Q"), kQKeys);
        return true;
    }
    // With Shift, most layouts give the braces.
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft:
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: {
        const bool back = key.key() == Qt::Key_BracketLeft || key.key() == Qt::Key_BraceLeft;
        const bool ten = shift || key.key() == Qt::Key_BraceLeft || key.key() == Qt::Key_BraceRight;
        state_.stepT((back ? -1 : 1) * (ten ? kShiftSteps : kKeyStep));
        const QScopedValueRollback<bool> moving(tMoving_, true);
        commitScene(before, QStringLiteral("Move t"), kTEdit);
        return true;
    }
    case Qt::Key_Space:
        if (!key.isAutoRepeat())
            play(state_.scene.animation.playing.empty() ? kPlayT : "");
        return true;
    default:
        return false;
    }
}

void TForm1::changeConstant(const QString& name, double value)
{
    const Scene before = state_.scene;
    const WindowState::CurveChange change = state_.setConstant(name.toStdString(), value);
    if (!change.done) {
        statusLine_->setText(QString::fromStdString(change.message));
        return;
    }
    keepViewOf(before);
    commitScene(before, QStringLiteral("Change %1").arg(name), kConstantEdit);
}

void TForm1::keepViewOf(const Scene& before)
{
    const AreaSize area = areaSize();
    const qv_curve* now = state_.currentCurve();
    if (before.curve == nullptr || now == nullptr || area.width <= 0 || area.height <= 0)
        return;
    // The zoom and pan are kept relative to the curve's own window, which moves with the
    // constants. The world the user sees is kept instead: the same centre, and the scale of the
    // picture with Equal Scales, world units per pixel along the axis that fills the area. Off,
    // that axis keeps its scale and the other follows the curve's own window.
    const auto unitsPerPixel = [&](const Point3& low, const Point3& high, double zoom) {
        const Point3 size = high - low;
        return std::max(size.x / area.width, size.y / area.height) / zoom;
    };
    const double was = unitsPerPixel(before.curve->boxMin, before.curve->boxMax, before.zoom);
    const double fits = unitsPerPixel(now->boxMin, now->boxMax, 1.0);
    if (!(was > 0.0) || !(fits > 0.0) || !std::isfinite(fits / was))
        return;
    const ViewWindow shown = viewWindowOf(before);
    const Point3 centre = 0.5 * (shown.min + shown.max);
    const Point3 ownCentre = 0.5 * (now->boxMax + now->boxMin);
    const Scene kept = state_.scene;
    state_.setZoom(fits / was);
    state_.setPanOffset(centre.x - ownCentre.x, centre.y - ownCentre.y);
    if (!isFinite(viewWindowOf(state_.scene))) {
        state_.scene.zoom = kept.zoom;
        state_.scene.panOffset = kept.panOffset;
    }
}

void TForm1::setEqualScales(bool on)
{
    QSettings().setValue(kEqualScalesKey, on);
    const Scene before = state_.scene;
    state_.scene.equalScales = on;
    commitScene(before, QStringLiteral("Equal Scales"));
}

void TForm1::setTheme(Theme theme)
{
    const Scene before = state_.scene;
    state_.scene.theme = theme;
    commitScene(before, QStringLiteral("Theme"));
}

void TForm1::setLineWidth(int width)
{
    const Scene before = state_.scene;
    state_.scene.lineWidth = width;
    commitScene(before, QStringLiteral("Line Width"));
}

void TForm1::fitIntoScreen()
{
    const QScreen* shownOn = screen();
    if (shownOn == nullptr)
        return;
    const QRect available = shownOn->availableGeometry();
    const QSize room(std::max(available.width() - kFrameAllowance, minimumWidth()),
                     std::max(available.height() - kFrameAllowance, minimumHeight()));
    resize(size().boundedTo(room));
    QRect frame(pos(), size() + QSize(kFrameAllowance, kFrameAllowance));
    if (!available.contains(frame)) {
        frame.moveLeft(std::clamp(frame.left(), available.left(),
                                  std::max(available.left(), available.right() - frame.width())));
        frame.moveTop(std::clamp(frame.top(), available.top(),
                                 std::max(available.top(), available.bottom() - frame.height())));
        move(frame.topLeft());
    }
}

void TForm1::useRememberedEqualScales()
{
    state_.scene.equalScales = QSettings().value(kEqualScalesKey, false).toBool();
    showSceneControls();
    repaintPlot();
}

void TForm1::commitScene(const Scene& before, const QString& what, int mergeKind)
{
    if (before == state_.scene) {
        repaintPlot();
        return;
    }
    // The push shows the scene after the change, which the record already holds.
    undoStack_.push(new SceneStep(*this, before, state_.scene, what, mergeKind));
}

void TForm1::endDrag()
{
    draggingT_ = false;
    if (state_.dragging == 1)
        state_.mouseUp();
}

void TForm1::showScene(const Scene& scene)
{
    const bool curveChanged = scene.curve != state_.scene.curve;
    state_.scene = scene;
    if (curveChanged) {
        showCurveInList();
        showCurveTexts();
    }
    showSceneControls();
    repaintPlot();
}

void TForm1::showSceneControls()
{
    layerStrip_->show(state_.scene);
    fineAction_->setChecked(state_.scene.fine);
    tCursorAction_->setChecked(state_.scene.tCursor);
    constants_->showKD(state_.scene.inverseRadius, state_.scene.offsetDistance);
    const auto* constants =
        state_.currentCurve() != nullptr ? constantsOf(*state_.currentCurve()) : nullptr;
    constants_->showConstants(constants != nullptr ? *constants
                                                   : std::vector<qv_curve_typed::Constant>());
    // A curve given by an equation has no t: no t-cursor, no Play of t.
    const bool hasT = dynamic_cast<const qv_curve_implicit*>(state_.currentCurve()) == nullptr;
    tRow_->showHasT(hasT);
    tCursorAction_->setEnabled(hasT);
    qFollowsAction_->setEnabled(hasT);
    editor_->showCommands();
    showPlaying();
    qFollowsAction_->setChecked(state_.scene.animation.qFollowsT);
    tRow_->showRunSeconds(state_.scene.animation.runSeconds);
    if (const qv_curve* curve = state_.currentCurve()) {
        tRow_->showRange(tRangeOf(*curve), curve->tStep);
        // While t moves, the slider and the field follow at the readouts' pace (showStatus):
        // drawing them again at every step would cost more than the step's own drawing.
        if (!tMoving_ && !draggingT_)
            showTPosition();
    }
    equalScalesAction_->setChecked(state_.scene.equalScales);
    const Theme theme = state_.scene.theme;
    themeActions_[theme == Theme::Dark ? 0 : 1]->setChecked(true);
    lineWidthActions_[state_.scene.lineWidth - kMinLineWidth]->setChecked(true);
    // A box that shows the value already is left alone: setting it would write the value over
    // the text the user is typing there (a "2" typed on the way to "2.5" would become "2.00").
    const QSignalBlocker blockK(inverseRadiusBox_);
    const QSignalBlocker blockD(offsetBox_);
    if (inverseRadiusBox_->value() != state_.scene.inverseRadius)
        inverseRadiusBox_->setValue(state_.scene.inverseRadius);
    if (offsetBox_->value() != state_.scene.offsetDistance)
        offsetBox_->setValue(state_.scene.offsetDistance);
}

void TForm1::showTPosition()
{
    const qv_curve* curve = state_.currentCurve();
    if (curve == nullptr)
        return;
    tRow_->showT(state_.scene.t, tRangeOf(*curve));
}

QString TForm1::openFile(const QString& path)
{
    return document_->openFile(path);
}

void TForm1::openFileWhenRead(const QString& path)
{
    document_->openWhenRead(path);
}

void TForm1::showOpened(const SceneReading& reading, const QString& what, bool afresh)
{
    statusBar_->clearMessage();
    const Scene before = state_.scene;
    applySceneReading(state_, reading);
    keepConstructionsOff(before.constructions);
    showZoomMode();
    refreshCurveList();
    showSceneControls();
    if (!afresh) {
        commitScene(before, what);
        return;
    }
    // The file's scene is where its history starts: an undo back to the window's scene before it
    // would be a step the user never made in this document.
    endDrag();
    undoStack_.clear();
    repaintPlot();
}

void TForm1::showReloaded(const SceneReading& reading, const QString& what)
{
    statusBar_->clearMessage();
    const Scene before = state_.scene;
    applySceneReading(state_, reading);
    keepConstructionsOff(before.constructions);
    if (before == state_.scene)
        return;
    refreshCurveList();
    showSceneControls();
    commitScene(before, what);
}

void TForm1::reloadTypedCurves()
{
    state_.reloadTypedCurves();
    refreshCurveList();
}

QString TForm1::saveSceneTo(const QString& path)
{
    return document_->saveSceneTo(path);
}

QString TForm1::exportPictureTo(const QString& path, int scale)
{
    return document_->exportPictureTo(path, scale);
}

void TForm1::closeEvent(QCloseEvent* event)
{
    if (!document_->maySceneGo()) {
        event->ignore();
        return;
    }
    if (curvesUnsaved_) {
        QMessageBox::warning(
            this, QStringLiteral("Vorbel"),
            QStringLiteral("The typed curves you added, edited or deleted are lost now: %1 could "
                           "not be read, so Vorbel did not write over it.")
                .arg(QString::fromStdString(state_.curveFilePath)));
    }
    event->accept();
}

void TForm1::dragEnterEvent(QDragEnterEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (!urls.isEmpty() && urls.constFirst().isLocalFile())
        event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.constFirst().isLocalFile())
        return;
    event->acceptProposedAction();
    document_->openAsking(urls.constFirst().toLocalFile());
}

void TForm1::setZoomMode(bool on)
{
    if ((state_.zoomMode == 1) != on)
        state_.toggleZoomMode();
    showZoomMode();
}

void TForm1::zoomIn()
{
    const Scene before = state_.scene;
    state_.setZoom(state_.scene.zoom * kZoomInFactor);
    commitScene(before, QStringLiteral("Zoom In"));
}

void TForm1::zoomOut()
{
    const Scene before = state_.scene;
    state_.setZoom(state_.scene.zoom * kZoomOutFactor);
    commitScene(before, QStringLiteral("Zoom Out"));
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
    state_.loadCurves();
    curveList_->clear();
    for (int i = 0; i < state_.curveCount; ++i)
        addSorted(curveList_, QString::fromLatin1(state_.curveTable[i]->name));
    if (state_.curveCount > 0) {
        // The first curve is where the window starts, not a step to undo; the list names it.
        state_.makeCurrent(0);
        showCurveInList();
        showZoomMode();
        showCurveTexts();
        repaintPlot();
    }
}

void TForm1::selectCurveByName(const char* name)
{
    const int found = state_.curveIndexByName(name);
    if (found != -1)
        chooseCurveAt(found);
    else
        repaintPlot();
}

void TForm1::chooseCurveAt(int index)
{
    const Scene before = state_.scene;
    const qv_curve* current = state_.currentCurve();
    const auto* shown = current != nullptr && constantsOf(*current) != nullptr ? current : nullptr;
    const qv_curve* chosen =
        index >= 0 && index < state_.curveCount ? state_.curveTable[index] : nullptr;
    const bool switching =
        chosen != nullptr && shown != nullptr && std::string_view(chosen->name) != shown->name;
    // A typed curve or an equation whose constants were moved, left for another: its values come
    // back with it.
    if (switching && state_.currentIndex() < 0)
        movedConstants_[shown->name] = *constantsOf(*shown);
    state_.makeCurrent(index);
    const auto kept = chosen != nullptr && (switching || shown == nullptr)
                          ? movedConstants_.find(chosen->name)
                          : movedConstants_.end();
    if (kept != movedConstants_.end() && state_.listedDefinitionAt(index) != nullptr) {
        for (const qv_curve_typed::Constant& constant : kept->second)
            state_.setConstant(constant.name, constant.value);
    }
    showZoomMode();
    // The list shows the choice already: the user made it there.
    showCurveTexts();
    commitScene(before,
                QStringLiteral("Choose %1")
                    .arg(QString::fromLatin1(
                        state_.currentCurve() != nullptr ? state_.currentCurve()->name : "")));
}

void TForm1::applyView(const ViewSetup& setup, const LayerSet& layers)
{
    applyView(setup, layers, state_.sharedCurve(setup.curveIndex));
}

void TForm1::applyView(const ViewSetup& setup, const LayerSet& layers,
                       std::shared_ptr<const qv_curve> curve)
{
    const std::vector<SceneConstruction> constructions = state_.scene.constructions;
    applyViewSetup(state_, setup, std::move(curve));
    keepConstructionsOff(constructions);
    state_.scene.layers = layers;
    refreshCurveList();
    showSceneControls();
    showZoomMode();
    repaintPlot();
}

void TForm1::repaintPlot()
{
    // The canvas has the screen's device pixels; on a high-density screen the lines, the marker
    // and the numbers are as many device pixels wide as a pixel of the view is.
    const int scale = std::max(1, qRound(drawingArea_->devicePixelRatioF()));
    frames_->drawFrame(state_.scene, scale);
    ++repaintCount_;
    // Q, the curve and the switch change only with a repaint; the status line finds the circle
    // again when it next shows, not at every pointer move of a drag.
    osculatingDue_ = true;
    // While Q is dragged the line follows at a reading pace: laying out and drawing the label
    // at every pointer move would cost more than the drag step itself.
    if (state_.dragging == 1) {
        statusDue_.start();
    } else if (draggingT_ || tMoving_) {
        // t moving by keys, slider or Play: the readouts follow at that pace too, while it moves.
        if (!statusDue_.isActive())
            statusDue_.start();
    } else {
        showStatus();
    }
}

void TForm1::showZoomMode()
{
    zoomModeAction_->setChecked(state_.zoomMode == 1);
    zoomButton_->setChecked(state_.zoomMode == 1);
    drawingArea_->setCursor(state_.zoomMode == 1 ? zoomCursor_ : QCursor(Qt::ArrowCursor));
    showStatus();
}

QString TForm1::statusText() const
{
    const Scene& scene = state_.scene;
    QStringList parts;
    if (pointerInside_ && scene.curve != nullptr) {
        const AreaSize area = areaSize();
        const Point3 world =
            state_.screenMapping(area.width, area.height).toWorld(pointerX_, pointerY_);
        parts << QStringLiteral("x %1 y %2").arg(figure(world.x), figure(world.y));
    }
    parts
        << QStringLiteral("Q (%1, %2)").arg(figure(scene.pedalPoint.x), figure(scene.pedalPoint.y));
    parts << QStringLiteral("zoom %1").arg(figure(scene.zoom));
    parts << (state_.zoomMode == 1 ? QStringLiteral("zoom mode on")
                                   : QStringLiteral("zoom mode off"));
    if (scene.layers.test(layerIndex("osculating"))) {
        // A heavy scene's circle is known only with the worker's frame.
        parts << (osculatingDue_      ? QStringLiteral("osc. \u2026")
                  : osculating_.found ? QStringLiteral("osc. t %1 r %2")
                                            .arg(figure(osculating_.t), figure(osculating_.radius))
                                      : QStringLiteral("osc. none"));
    }
    // An equation with no zero in view, such as x^2 + y^2 = -1, is drawn as nothing: no fault.
    if (frames_ != nullptr && frames_->noRealPointShown())
        parts << QStringLiteral("No real point of the curve in view");
    return parts.join(QStringLiteral("  "));
}

void TForm1::showRefusal(const QString& field, const QString& message)
{
    // The field itself has gone back to its value, and its tooltip says the same beside it.
    statusBar_->showMessage(QStringLiteral("%1: %2").arg(field, message), kNoticeMs);
}

void TForm1::showStatus()
{
    // Called before the bar exists, while the constructor selects the first curve.
    if (statusLine_ == nullptr)
        return;
    if (osculatingDue_) {
        // A heavy scene's circle comes with its frame from the worker: searched for here, it
        // would hold the window as long.
        if (!frames_->heavy(state_.scene)) {
            osculating_ = osculatingCircleOf(state_.scene);
            osculatingDue_ = false;
        } else if (frames_->osculatingShown(state_.scene, osculating_)) {
            osculatingDue_ = false;
        }
    }
    statusLine_->setText(statusText());
    showTPosition();
    const Scene& scene = state_.scene;
    tRow_->showReadout(scene.tCursor && scene.curve != nullptr
                           ? QString::fromStdString(cursorReadout(cursorPointOf(scene)))
                           : QStringLiteral("Construction at t is off (View menu, Ctrl+T)"));
}

void TForm1::refreshCurveList()
{
    curveList_->clear();
    for (int i = 0; i < state_.curveCount; ++i)
        addSorted(curveList_, QString::fromLatin1(state_.curveTable[i]->name));
    showCurveInList();
    showCurveTexts();
}

void TForm1::showCurveInList()
{
    const int current = state_.currentIndex();
    const qv_curve* curve = state_.currentCurve();
    if (current >= 0) {
        curveList_->setCurrentIndex(
            curveList_->findText(QString::fromLatin1(state_.curveTable[current]->name),
                                 Qt::MatchFixedString | Qt::MatchCaseSensitive));
    } else if (curve != nullptr) {
        // A curve that came with a scene and is none of the list's: its name in the field.
        curveList_->setCurrentIndex(-1);
        curveList_->setEditText(QString::fromLatin1(curve->name));
    }
}

void TForm1::showCurveTexts()
{
    const qv_curve* curve = state_.currentCurve();
    if (curve != nullptr) {
        formulaMemo_->setPlainText(memoText(curve->formula));
        descriptionMemo_->setPlainText(memoText(curve->description));
    }
    editor_->showCommands();
}

std::vector<std::string> TForm1::loadCurveFile(const std::string& path)
{
    std::vector<std::string> problems = state_.loadTypedCurves(path);
    document_->follow(QString::fromStdString(path));
    // The constructions beside it, in the Layers menu and off until switched on.
    editor_->loadConstructions(path);
    layerStrip_->show(state_.scene);
    if (state_.typedCurves.empty())
        return problems;
    // The list gets the typed names and goes on showing the curve shown.
    refreshCurveList();
    return problems;
}

WindowState::CurveChange TForm1::applyCurveEdit(const WindowState::CurveEdit& edit)
{
    const WindowState::CurveChange change = state_.editTypedCurves(edit);
    curvesUnsaved_ = curvesUnsaved_ || (change.done && state_.curveFileUnreadable());
    refreshCurveList();
    showZoomMode();
    if (!change.message.empty())
        QMessageBox::warning(this, QStringLiteral("Vorbel"),
                             QString::fromStdString(change.message));
    return change;
}

void TForm1::keepConstructions(const std::vector<SceneConstruction>& before,
                               const std::vector<SceneConstruction>& after)
{
    editor_->keepConstructions(before, after);
}

void TForm1::keepConstructionsOff(std::vector<SceneConstruction> constructions)
{
    if (!state_.scene.constructions.empty())
        return;
    for (SceneConstruction& c : constructions)
        c.on = false;
    state_.scene.constructions = std::move(constructions);
}
