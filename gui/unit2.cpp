/*
 * Builds and runs the help window: a picture over one long plain text that opens on a clickable
 * list of its sections. The constructor joins the help strings and the form's own text into that
 * document, and records the headings in the same order as the contents lines. From then on
 * navigation is arithmetic on paragraph numbers: the event filter turns a click or Enter into a
 * paragraph, and goToSection maps it to a heading and scrolls there. Closing records the window's
 * geometry and the line at the top of the text, and reopen puts both back, so the two must agree
 * on how that line is stored.
 */
#include "gui/unit2.h"

#include <QAction>
#include <QCloseEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSplitter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

#include <utility>

#include "curves/function_table.h"
#include "ui_TForm2.h"

namespace {

// Typing a curve. %1 stands for the functions of the formula language, from their table.
constexpr const char* kTypingCurvesHelp =
    "Curves > New Curve (Ctrl+N) opens a line to type a curve into, items separated by \";\":\n"
    "  x(t) = ...; y(t) = ...: a parametric curve\n"
    "  r(t) = ...: a polar curve, angle t\n"
    "  y(x) = ...: a graph\n"
    "  t = A .. B: the range (x = A .. B for a graph); by default 0 .. 2*pi, for a graph -5 .. 5\n"
    "  samples = N: steps across the range, 1 to 100000 (by default 400)\n"
    "  window = X0 .. X1, Y0 .. Y1: the curve's own window, which 1:1 returns to\n"
    "  name = ...; description = ...: its name in the list, and the text under it\n"
    "  a = 3: a constant (any other name)\n"
    "Formulas have numbers, + - * / ^ (or **), parentheses, pi (or \u03c0), e, the variable (t, or "
    "\u03b8 and theta for a polar curve), your constants, and the functions %1. A number may be "
    "written before a name or a parenthesis without *, as in 2t or 2cos(t). For example: "
    "r(t) = cos(5*t); name = Rose\n"
    "A curve may also be given by an equation in x and y: x^3 + y^3 = 3a x y; a = 1; window = "
    "-3 .. 3, -3 .. 3; name = Folium. F(x, y) = ... means ... = 0; x = y^2 and y = 2 are "
    "equations, while a graph is written y(x) = x^2. Its window is the one given, else -5 .. 5. It "
    "is "
    "drawn certified, within a quarter pixel of the curve; a node, a cusp or an isolated point is "
    "shut in a small outlined box, and what the bounds cannot settle is hatched. For now only the "
    "curve is drawn: the other layers' switches and the t-cursor are disabled while it is shown.\n";

// Typing a construction.
constexpr const char* kConstructionsHelp =
    "Layers > New Construction (Ctrl+Shift+N) opens a line to type a layer of your own into, built "
    "from whichever curve is shown, items separated by \";\" as for a curve:\n"
    "  x = ...; y = ...: a point layer, the point (x, y) for each t of the curve's range\n"
    "  x = ...; y = ...; dx = ...; dy = ...: the envelope of the lines through (x, y) along "
    "(dx, dy), one line for each t\n"
    "  name = ...; description = ...: its name in the Layers menu and the legend, and the tip its "
    "menu entry shows\n"
    "  colour = #rrggbb: its colour (or color; by default one of six)\n"
    "  c = 2: a constant (any other name)\n"
    "The formulas read, for the curve shown at t: t; px, py the point P(t); dpx, dpy its "
    "derivative P'(t); tx, ty the unit tangent T(t); nx, ny the unit normal as the Normals layer "
    "draws it, a quarter turn clockwise from T(t); kappa the signed curvature, positive where the "
    "curve turns counter-clockwise; s the arc length from the start of the range; qx, qy the point "
    "Q; k and d; and, as a curve's formulas do, numbers, pi, e, the functions, the construction's "
    "constants and those of a typed curve. Where a formula has no value (1/kappa where the curve "
    "is straight) the layer has a gap. For example, the evolute as its centres of curvature, and "
    "again as the envelope of the normals:\n"
    "  name = Centres of curvature; x = px - nx/kappa; y = py - ny/kappa\n"
    "  name = Normals' envelope; x = px; y = py; dx = nx; dy = ny\n"
    "While you type, the drawing area shows the construction on the curve, or the line under it "
    "says what is wrong and where. Layers > Edit Construction and Delete Construction work on the "
    "one you pick, and Ctrl+Z undoes each of the three. Your constructions are kept in "
    "constructions.txt beside the curve file (~/.config/vorbel/constructions.txt), one per line; "
    "at start they are in the Layers menu, switched off.\n";

// The t-cursor and its row.
constexpr const char* kTCursorHelp =
    "A point P(t) on the curve, and at it how each layer that is on is made, in the layer's "
    "colour, with the point it makes as a small filled marker: the curve's arrow shows the way t "
    "grows; the pedal shows the tangent, the perpendicular from Q and its foot; the inverse pedal "
    "the line through P(t) perpendicular to QP and the point where it touches its envelope; the "
    "doddle the normal, the perpendicular from Q and its foot; the evolute the normal from P(t) to "
    "the centre of curvature; the tangent evolute the tangent and its point of contact; the "
    "orthotomic the tangent as a mirror, Q and its image; the caustic the ray from Q to P(t), the "
    "reflected ray and the caustic point on it; the inverse the ray from Q through P(t), the "
    "circle of inversion and the image; the involute the taut string; the parallels the normal "
    "segments of length d; and the osculating circle stands at P(t). The row under the layers "
    "sets t, plays it through its range, and reads out t, P, kappa, 1/kappa and the arc length s. "
    "A typed curve's constants get sliders there too.\n";

// Scenes.
constexpr const char* kScenesHelp =
    "The curve, the layers, Q, k and d, the zoom and the pan, Fine Drawing, the t-cursor, Equal "
    "Scales, the "
    "theme and the line width make one scene. File > Save writes it as a one-line scene file "
    "(.vorbel) that you can read and edit; File > Open reads it back, and also a PNG or SVG "
    "picture that Vorbel wrote, which carries its scene. Edit > Undo and Redo step through every "
    "change of the scene.\n";

// The keys.
constexpr const char* kKeysHelp =
    "F1  this window\n"
    "Ctrl+O, Ctrl+S, Ctrl+Shift+S  open, save, save as\n"
    "Ctrl+E  export the picture (PNG, SVG or TikZ; 1x, 2x or 4x)\n"
    "Ctrl+C  copy the picture (or the text selected)\n"
    "Ctrl+Z, Ctrl+Shift+Z  undo, redo\n"
    "Ctrl+N  type a new curve\n"
    "Ctrl+T  the construction at t\n"
    "With the drawing area focused (Tab or a click): the arrows move Q by a pixel (ten with "
    "Shift); [ and ] step t (ten steps with Shift); Space plays and pauses. Shift and a drag moves "
    "P(t) along the curve.\n"
    "+ and -  zoom in and out about the centre; Ctrl+0  back to the curve's own window (1:1)\n"
    "The wheel zooms about the pointer. In zoom mode (the magnifier) a left click zooms in, a "
    "right click out, a middle click recentres.\n"
    "Tab walks the controls; Space or Enter presses a button; Enter in the curve box chooses the "
    "curve named there.\n"
    "Escape or Ctrl+W closes this window; Ctrl+Q quits.\n";

// The constructions the form's own words leave out.
constexpr const char* kDefinitionsHelp =
    "Below, the curve is P(t) = (x(t), y(t)) for t in its range, with the unit tangent T(t) = "
    "P'(t) / |P'(t)| and the unit normal N(t), perpendicular to T(t). Its curvature is kappa(t) = "
    "(x'y'' - y'x'') / |P'|^3, and its radius of curvature R = 1 / |kappa|. Q is the point you "
    "drag, k the inverse's radius and d the parallels' distance (the boxes beside the switches).\n"
    "\n"
    "Normals and Tangents:\n"
    "For each t, the line through P(t) along N(t) (the normal) or T(t) (the tangent): P(t) + s "
    "N(t) and P(t) + s T(t). Each line is drawn in two colours, one on either side of P(t), so you "
    "can tell which way it runs: the normals red and dark red, the tangents cyan and green.\n"
    "\n"
    "Tangent Evolute:\n"
    "The envelope of the tangent lines, found as the evolute is, from the intersections of "
    "adjacent tangents. It is the curve itself again: a check of the curve's tangents, and where "
    "they go wrong (at a cusp, a corner) it shows.\n"
    "\n"
    "Orthotomic:\n"
    "Q reflected in every tangent line: O(t) = 2 F(t) - Q, with F(t) the foot of the perpendicular "
    "from Q to the tangent at P(t). It is the pedal of Q enlarged twice about Q.\n"
    "\n"
    "Caustic:\n"
    "Light leaves Q and is reflected by the curve as by a mirror; the caustic is the envelope of "
    "the reflected rays. The ray that arrives at P(t) leaves along the direction of P(t) - Q "
    "reflected in the tangent: D = U - 2 (U . N) N, with U the unit vector from Q to P(t).\n"
    "\n"
    "Inverse:\n"
    "The curve inverted in the circle of radius k about Q: I(t) = Q + k^2 (P(t) - Q) / |P(t) - "
    "Q|^2. Lines and circles go to lines and circles; Q itself goes to infinity.\n"
    "\n"
    "Involute:\n"
    "The curve unwound from the start of its range, as a string held taut: I(t) = P(t) - s(t) "
    "T(t), with s(t) the arc length from the start of the range to t. The evolute of the involute "
    "is the curve.\n"
    "\n"
    "Parallels:\n"
    "The two curves at distance d on either side: P(t) + d N(t) and P(t) - d N(t). Where the "
    "radius of curvature is smaller than d they turn back in cusps, on the evolute.\n"
    "\n"
    "Osculating Circle:\n"
    "The circle that touches the curve at the curve point nearest Q and bends as the curve does "
    "there: its radius is R, and its centre lies on the normal at P(t), R away on the side the "
    "curve bends towards, a point of the evolute. A cross marks the centre; the status line gives "
    "t and the radius.\n"
    "\n"
    "Axes and Grid, Legend (Layers menu):\n"
    "The axes through the origin, with ticks and numbers, over light grid lines 40 to 100 pixels "
    "apart by the 1-2-5 rule; and, in the top left corner, the name and colour of each layer that "
    "is on.\n";

// Heavy pictures.
constexpr const char* kHeavyHelp =
    "A picture that takes more than a moment to draw (a long formula, many samples, Fine "
    "Drawing) is drawn while you go on working: the last picture stays until the new one is "
    "done, and after half a second the status bar says how many of its layers are drawn. Escape "
    "in the main window stops the drawing, and the status bar then says that the picture is of "
    "an earlier view; Cancel in the curve dialog stops it too.\n";

// Heights of the picture and the text when the window opens; the splitter moves the boundary.
constexpr int kPictureHeight = 105;
constexpr int kTextHeight = 341;

}  // namespace

// The order of the steps matters: the picture and the form's text are read out of the widgets
// before either is replaced, and the text is complete before the caret is put at its start.
TForm2::TForm2(QWidget* owner)
    : QWidget(owner, Qt::Window)
{
    // The form object is only a holder of pointers and goes at the end of the constructor. The
    // widgets it made are children of this window and live on, which is why the pointers needed
    // later are copied out.
    Ui::TForm2 form;
    form.setupUi(this);
    Splitter1 = form.Splitter1;
    Image1 = form.Image1;
    Memo1 = form.Memo1;
    // The picture keeps its proportions, centred in whatever room the splitter gives it.
    picture_ = Image1->pixmap();
    // With scaled contents on, the label would stretch the pixmap to its own shape and lose the
    // proportions. The scaling is done in eventFilter instead, always from picture_, so repeated
    // resizing does not blur the image further.
    Image1->setScaledContents(false);
    Image1->setAlignment(Qt::AlignCenter);
    // The label's resize events are what trigger the scaling.
    Image1->installEventFilter(this);
    // The splitter shares out the height it really has in the ratio of these two numbers, so they
    // act as proportions (105 to 341) if the window is not exactly that tall.
    Splitter1->setSizes({kPictureHeight, kTextHeight});
    // Extra height goes to the text, the picture keeps its height.
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    // The text opens on its contents, for a newcomer: how to type a curve and a construction,
    // the t-cursor, scenes and keys, then the form's own words as they are, then the rest.
    const std::pair<QString, QString> sections[] = {
        {QStringLiteral("Typing curves"),
         QString::fromUtf8(kTypingCurvesHelp).arg(QString::fromStdString(functionList()))},
        {QStringLiteral("Constructions"), QString::fromUtf8(kConstructionsHelp)},
        {QStringLiteral("The t-cursor"), QString::fromUtf8(kTCursorHelp)},
        {QStringLiteral("Scenes"), QString::fromUtf8(kScenesHelp)},
        {QStringLiteral("Keys"), QString::fromUtf8(kKeysHelp)},
        {QStringLiteral("The first help"), Memo1->toPlainText()},
        {QStringLiteral("More definitions"), QString::fromUtf8(kDefinitionsHelp)},
        {QStringLiteral("Heavy pictures"), QString::fromUtf8(kHeavyHelp)},
    };
    // This title must stay exactly one paragraph, number 0: goToSection takes the contents entries
    // to begin at paragraph 1. With the eight sections above, the entries are paragraphs 1 to 8,
    // paragraph 9 is blank and the first heading is paragraph 10.
    QString text = QStringLiteral("Contents: click a line, or Enter on it, to go there\n");
    for (const auto& [heading, body] : sections)
        text += QStringLiteral("    ") + heading + QLatin1Char('\n');
    // Each heading gets a paragraph to itself, without the indent of its contents entry, because
    // goToSection finds it by comparing the whole paragraph with the recorded heading.
    for (const auto& [heading, body] : sections) {
        text += QLatin1Char('\n') + heading + QStringLiteral("\n\n") + body;
        // The form's text may come without a final line break. Without this one the blank line
        // before the next heading would be lost.
        if (!body.endsWith(QLatin1Char('\n')))
            text += QLatin1Char('\n');
        // Appended in the order of the contents lines, so entry i of the list is headings_[i].
        headings_ << heading;
    }
    // This replaces the form's text in the memo, which by now has been copied into its section.
    Memo1->setPlainText(text);
    // Two filters are needed because a scrolling text widget receives mouse events on its viewport
    // but key presses on itself.
    Memo1->viewport()->installEventFilter(this);
    Memo1->installEventFilter(this);
    // The text shows its caret when it has the focus, and the keyboard moves it.
    Memo1->moveCursor(QTextCursor::Start);
    // Neither flag allows editing, so the user cannot shift the paragraph numbers that the
    // contents and the remembered position depend on.
    Memo1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Only the main window keeps the program running: closing it ends the program even while the
    // help window is open.
    setAttribute(Qt::WA_QuitOnClose, false);

    auto* closeWindow = new QAction(this);
    // The platform's standard key for closing a window works beside Escape.
    closeWindow->setShortcuts({QKeySequence(Qt::Key_Escape), QKeySequence(QKeySequence::Close)});
    // Going through close() rather than hiding the window matters: closeEvent is where the place
    // to come back to is recorded.
    connect(closeWindow, &QAction::triggered, this, &QWidget::close);
    // Being the action's parent is not enough for its shortcuts to work; the action must also be
    // added to a widget.
    addAction(closeWindow);
}

// Serves the first opening, a later one and a press while the window is already open. Only a
// window closed before has a place to restore; one still open is just brought to the front where
// it stands, with its scroll position untouched.
void TForm2::reopen()
{
    // Asked before show(), after which isVisible() would be true in every case. The saved geometry
    // is empty until the first close, so the first opening keeps the form's size.
    const bool wasClosed = !isVisible() && !closedGeometry_.isEmpty();
    if (wasClosed)
        restoreGeometry(closedGeometry_);
    // The geometry goes back before the window appears, so it does not jump; the scroll position
    // waits until after, when the text has its width to wrap to.
    show();
    if (wasClosed) {
        // The line it showed first, by its place in its paragraph: the text lays its paragraphs
        // out as it shows them, so a scroll position counted in lines moves as it does.
        const QTextBlock top = Memo1->document()->findBlockByNumber(closedTopBlock_);
        if (top.isValid())
            Memo1->verticalScrollBar()->setValue(top.firstLineNumber() + closedTopLine_);
    }
    // Raising changes the stacking order only; activating asks for the keyboard focus as well.
    raise();
    activateWindow();
}

// Watches three widgets: the text's viewport for clicks, the text for Enter and the picture for
// resizing. Only an Enter that led to a section is swallowed; the other events go on to their
// widget after the work here.
bool TForm2::eventFilter(QObject* watched, QEvent* event)
{
    // Acts on the release, not the press, so that dragging over a contents line can select its
    // text: a drag that leaves a selection is not taken as a click.
    if (watched == Memo1->viewport() && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
        !Memo1->textCursor().hasSelection()) {
        // The event's position is relative to the viewport, which is the coordinate system
        // cursorForPosition expects.
        goToSection(Memo1->cursorForPosition(static_cast<QMouseEvent*>(event)->position().toPoint())
                        .block());
    }
    if (watched == Memo1 && event->type() == QEvent::KeyPress) {
        // Return is the main key, Enter the one on the number pad.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) &&
            goToSection(Memo1->textCursor().block()))
            return true;
    }
    // A null picture or an empty label has nothing to scale. The label already has its new size
    // when this event arrives.
    if (watched == Image1 && event->type() == QEvent::Resize && !picture_.isNull() &&
        !Image1->size().isEmpty()) {
        // The pixmap is made in device pixels to stay sharp on a scaled screen. At ratio 2 a label
        // of 300 x 100 gets a picture fitted into 600 x 200 pixels.
        const qreal ratio = Image1->devicePixelRatioF();
        QPixmap scaled =
            picture_.scaled(Image1->size() * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // Tells the label how dense the pixmap is; otherwise, at ratio 2, it would be shown twice
        // too large.
        scaled.setDevicePixelRatio(ratio);
        Image1->setPixmap(scaled);
    }
    return QWidget::eventFilter(watched, event);
}

// Moves the caret and the view to the section that the contents line `line` names. Returns false,
// having moved nothing, when `line` is not a contents line, so callers may pass any paragraph.
bool TForm2::goToSection(const QTextBlock& line)
{
    // The contents are the lines right under the first.
    const int entry = line.blockNumber() - 1;
    // The title gives -1 and the blank line after the contents gives headings_.size(), so both are
    // refused, as is everything below. Paragraph 3 gives entry 2, "The t-cursor".
    if (entry < 0 || entry >= headings_.size())
        return false;
    for (QTextBlock block = line.next(); block.isValid(); block = block.next()) {
        // Paragraphs up to headings_.size() are the contents themselves and are passed over. After
        // them, the first paragraph that equals the heading in full is taken.
        if (block.blockNumber() <= headings_.size() || block.text() != headings_[entry])
            continue;
        // The heading as the first line shown: the text scrolls by lines.
        Memo1->setTextCursor(QTextCursor(block));
        // Set after the caret, since moving the caret may scroll the text by itself. The scroll
        // bar stops at its maximum, so a heading close to the end can come to rest below the top
        // edge.
        Memo1->verticalScrollBar()->setValue(block.firstLineNumber());
        return true;
    }
    return false;
}

// Records where the window stood and what it showed, for reopen, while the text is still laid out
// as the user saw it.
void TForm2::closeEvent(QCloseEvent* event)
{
    closedGeometry_ = saveGeometry();
    // The viewport's top left corner lies in the first line shown.
    const QTextCursor top = Memo1->cursorForPosition(QPoint(0, 0));
    closedTopBlock_ = top.blockNumber();
    // How many wrapped lines of that paragraph were scrolled out above the view; 0 when the
    // paragraph's first line was at the top.
    closedTopLine_ = Memo1->verticalScrollBar()->value() - top.block().firstLineNumber();
    QWidget::closeEvent(event);
}
