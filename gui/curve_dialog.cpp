#include "gui/curve_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "curves/function_table.h"

namespace {

// Wide enough for a parametric definition with its range and window on one line (pixels).
constexpr int kFieldMinimumWidth = 560;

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
                         const QString& definition,
                         std::function<std::string(const std::string&)> check)
    : QDialog(parent)
    , check_(std::move(check))
    , field_(new QLineEdit(definition, this))
    , error_(new QLabel(this))
    , buttons_(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this))
{
    setWindowTitle(title);
    auto* help = new QLabel(helpText(kind), this);
    help->setWordWrap(true);
    field_->setMinimumWidth(kFieldMinimumWidth);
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
    recheck();
}

QString CurveDialog::definition() const
{
    return field_->text();
}

void CurveDialog::recheck()
{
    const std::string why = check_(field_->text().toStdString());
    error_->setText(QString::fromStdString(why));
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(why.empty());
}
