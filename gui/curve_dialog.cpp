#include "gui/curve_dialog.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

#include "curves/function_table.h"
#include "curves/typed_curve.h"
#include "gui/definition_reader.h"

namespace {

// Wide enough for a parametric definition with its range and window on one line (pixels).
constexpr int kFieldMinimumWidth = 560;

// How long a text is read before the message says so (ms): a definition a person types is read
// in a few milliseconds, and a notice that came and went at each key would only flicker.
constexpr int kReadingNoticeMs = 500;

// The functions come from the formula language's table.
QString helpText(CurveDialog::Kind kind)
{
    const QString functions =
        QStringLiteral("\nFunctions: ") + QString::fromStdString(functionList());
    if (kind == CurveDialog::Kind::Construction)
        return QStringLiteral(
                   "One line of items separated by \";\": a layer built from the curve shown, as "
                   "x = ...; y = ... (the point (x, y) for each t), or x = ...; y = ...; "
                   "dx = ...; dy = ... (the envelope of the lines through (x, y) along (dx, dy)); "
                   "optionally name = ..., description = ..., colour = #rrggbb, and constants "
                   "such as c = 2.\nNames: t, px, py (the point), dpx, dpy (its derivative), tx, "
                   "ty (the unit tangent), nx, ny (the unit normal), kappa (the curvature), s (the "
                   "arc length), qx, qy (Q), k, d, and the curve's constants.") +
               functions +
               QStringLiteral(".\nExample: name = Evolute; x = px - nx/kappa; y = py - ny/kappa");
    return QStringLiteral(
               "One line of items separated by \";\": the curve, as x(t) = ...; y(t) = ... or "
               "r(t) = ... or y(x) = ...; optionally t = A .. B (x = A .. B for a graph), "
               "samples = N, window = X0 .. X1, Y0 .. Y1, name = ..., description = ..., and "
               "parameters such as a = 2.") +
           functions +
           QStringLiteral(".\nExample: a = 3; b = 2; x(t) = a*cos(t); y(t) = b*sin(t); "
                          "name = Ellipse");
}

}  // namespace

CurveDialog::CurveDialog(QWidget* parent, Kind kind, const QString& title,
                         const QString& definition, DefinitionReader& reader, Check check)
    : QDialog(parent)
    , reader_(reader)
    , check_(std::move(check))
    , field_(new QLineEdit(definition, this))
    , error_(new QLabel(this))
    , buttons_(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this))
    , readingNotice_(new QTimer(this))
{
    setWindowTitle(title);
    auto* help = new QLabel(helpText(kind), this);
    help->setWordWrap(true);
    field_->setMinimumWidth(kFieldMinimumWidth);
    // A line takes 32767 units by default and cuts a longer paste without a word: room for any
    // definition the parser takes (at most two UTF-16 units a character), so that a longer one
    // is refused with its own message rather than read cut short.
    field_->setMaxLength(2 * kMaxDefinitionLength + 1);
    field_->setAccessibleName(QStringLiteral("Definition"));
    error_->setWordWrap(true);
    error_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(help);
    layout->addWidget(field_);
    layout->addWidget(error_);
    layout->addWidget(buttons_);

    connect(field_, &QLineEdit::textChanged, this, &CurveDialog::recheck);
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    readingNotice_->setSingleShot(true);
    connect(readingNotice_, &QTimer::timeout, this, &CurveDialog::showReading);
    recheck();
}

CurveDialog::~CurveDialog()
{
    // A text still being read is no longer wanted: its finding must not reach the window.
    reader_.drop();
}

QString CurveDialog::definition() const
{
    return field_->text();
}

bool CurveDialog::reading() const
{
    return reader_.reading();
}

void CurveDialog::recheck()
{
    // A change of the text after OK is more editing: OK is pressed again for it.
    acceptWhenRead_ = false;
    if (!reader_.reading())
        readingNotice_->start(kReadingNoticeMs);
    const QString definition = field_->text();
    reader_.read([this, check = check_, text = definition.toStdString(), definition] {
        // On the reader's thread: only the copies taken here are read.
        std::function<std::string()> found = check(text);
        return [this, found = std::move(found), definition] { showFinding(definition, found()); };
    });
}

void CurveDialog::showFinding(const QString& definition, const std::string& why)
{
    readingNotice_->stop();
    error_->setText(QString::fromStdString(why));
    fitMessage();
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(why.empty());
    Q_EMIT checked(definition);
    if (acceptWhenRead_ && why.empty())
        QDialog::accept();
    acceptWhenRead_ = false;
}

void CurveDialog::fitMessage()
{
    // A message that wraps tells the dialog nothing of the height it needs at the width it has:
    // the dialog grows until every line shows, the example under an error included.
    QLayout* box = layout();
    if (box == nullptr)
        return;
    box->activate();
    const int needed = box->totalHeightForWidth(width());
    if (needed > height())
        resize(width(), needed);
}

void CurveDialog::showReading()
{
    if (reader_.reading())
        error_->setText(QStringLiteral("Reading\u2026"));
}

void CurveDialog::accept()
{
    if (!reader_.reading()) {
        QDialog::accept();
        return;
    }
    acceptWhenRead_ = true;
    showReading();
}

void CurveDialog::done(int result)
{
    // Closed by OK or Cancel: a text still being read is no longer wanted, and its finding must
    // not preview anything once the window has gone back to its own scene.
    reader_.drop();
    readingNotice_->stop();
    acceptWhenRead_ = false;
    QDialog::done(result);
}

void CurveDialog::keyPressEvent(QKeyEvent* event)
{
    // Return while the text is read waits for it, even when OK is off for the text before.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && reader_.reading()) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
