#include "gui/layer_strip.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QIcon>
#include <QKeySequence>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>
#include <QSignalBlocker>
#include <QStyleOptionMenuItem>
#include <QWidget>

#include <algorithm>
#include <string_view>
#include <tuple>

#include "curves/implicit_curve.h"
#include "curves/typed_construction.h"
#include "render/typed_layers.h"

namespace {

// The tooltip of a layer's switch while a curve given by an equation is shown.
const QString kNotForEquations = QStringLiteral("Not yet drawn for a curve given by an equation");

// A layer swatch in the Layers menu: a square of the layer's colour with a grey rim (pixels).
constexpr int kSwatchSize = 12;
const QColor kSwatchRim(96, 96, 96);

QIcon swatch(Rgb colour)
{
    QPixmap pixmap(kSwatchSize, kSwatchSize);
    pixmap.fill(QColor(colour.r, colour.g, colour.b));
    QPainter painter(&pixmap);
    painter.setPen(kSwatchRim);
    painter.drawRect(0, 0, kSwatchSize - 1, kSwatchSize - 1);
    return QIcon(pixmap);
}

// The style of the Layers menu: a checkable item with an icon (a layer's swatch) shows its swatch,
// then the standard check box of a checkable item and its text. The style itself would draw the
// icon alone, framed when checked: a mark that is easily missed.
class SwatchMenuStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (element != CE_MenuItem || !hasSwatch(item)) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        // The whole row's background (and highlight), with nothing on it...
        QStyleOptionMenuItem blank(*item);
        blank.icon = QIcon();
        blank.text.clear();
        blank.checkType = QStyleOptionMenuItem::NotCheckable;
        QProxyStyle::drawControl(element, &blank, painter, widget);
        // ... the item as one without an icon, right of the swatch's room...
        QStyleOptionMenuItem plain(*item);
        plain.icon = QIcon();
        plain.rect.setLeft(item->rect.left() + kSwatchColumn);
        QProxyStyle::drawControl(element, &plain, painter, widget);
        // ... and the swatch in that room.
        const QRect swatch(item->rect.left() + (kSwatchColumn - kSwatchSize) / 2 + 2,
                           item->rect.center().y() - kSwatchSize / 2, kSwatchSize, kSwatchSize);
        item->icon.paint(painter, swatch);
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override
    {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (type != CT_MenuItem || !hasSwatch(item))
            return QProxyStyle::sizeFromContents(type, option, size, widget);
        QStyleOptionMenuItem plain(*item);
        plain.icon = QIcon();
        return QProxyStyle::sizeFromContents(type, &plain, size, widget) + QSize(kSwatchColumn, 0);
    }

private:
    // The room given to the swatch, left of the check box (pixels).
    static constexpr int kSwatchColumn = kSwatchSize + 6;

    static bool hasSwatch(const QStyleOptionMenuItem* item)
    {
        return item != nullptr && item->checkType != QStyleOptionMenuItem::NotCheckable &&
               !item->icon.isNull();
    }
};

QString layerToolTip(const LayerKind& layer, Theme theme = Theme::Dark)
{
    return QStringLiteral("%1: drawn in %2")
        .arg(QString::fromLatin1(layer.caption),
             QString::fromLatin1(theme == Theme::Light ? layer.lightColorName : layer.colorName));
}

}  // namespace

LayerStrip::LayerStrip(QWidget& window, QMenu& menu)
    : QObject(&window)
    , window_(window)
    , menu_(menu)
{
    bindBoxes();
    fillMenu();
}

void LayerStrip::bindBoxes()
{
    for (QCheckBox* box : window_.findChildren<QCheckBox*>()) {
        const QByteArray name = box->property("layer").toByteArray();
        const std::size_t row = layerIndex(std::string_view(name.constData(), name.size()));
        if (row == kLayerCount)
            continue;
        boxes_[row] = box;
        // The strip's eight keep their form's captions; the row's six take the table's.
        if (box->text().isEmpty())
            box->setText(QString::fromLatin1(kLayers[row].caption));
        box->setToolTip(layerToolTip(kLayers[row]));
        connect(box, &QCheckBox::toggled, this,
                [this, row](bool on) { emit layerSwitched(row, on); });
    }
}

void LayerStrip::fillMenu()
{
    // One entry per layer, in the order the user sees the boxes: down each column of the strip,
    // then along the rows under it; a layer without a box in the form comes last.
    menu_.setToolTipsVisible(true);
    auto* swatchStyle = new SwatchMenuStyle();
    swatchStyle->setParent(&menu_);
    menu_.setStyle(swatchStyle);
    std::vector<std::size_t> rows;
    for (std::size_t row = 0; row < kLayerCount; ++row)
        rows.push_back(row);
    const auto placeOf = [this](std::size_t row) {
        const QCheckBox* box = boxes_[row];
        if (box == nullptr)
            return std::make_tuple(2, 0, 0);
        if (auto* grid = qobject_cast<QGridLayout*>(box->parentWidget()->layout())) {
            int at = grid->indexOf(box);
            int gridRow = 0;
            int column = 0;
            int rowSpan = 0;
            int columnSpan = 0;
            if (at >= 0) {
                grid->getItemPosition(at, &gridRow, &column, &rowSpan, &columnSpan);
                return std::make_tuple(1, gridRow, column);
            }
        }
        return std::make_tuple(0, box->x(), box->y());
    };
    std::stable_sort(rows.begin(), rows.end(),
                     [&](std::size_t a, std::size_t b) { return placeOf(a) < placeOf(b); });
    for (const std::size_t row : rows) {
        const LayerKind& layer = kLayers[row];
        QAction* action =
            menu_.addAction(swatch(layer.color), boxes_[row] != nullptr
                                                     ? boxes_[row]->text().remove(QLatin1Char('&'))
                                                     : QString::fromLatin1(layer.caption));
        action->setObjectName(QStringLiteral("actionLayer_") + QLatin1String(layer.name));
        action->setCheckable(true);
        action->setToolTip(layerToolTip(layer));
        connect(action, &QAction::triggered, this,
                [this, row](bool on) { emit layerSwitched(row, on); });
        actions_[row] = action;
    }

    // The typed constructions' switches come after the built-in layers', then the commands.
    menu_.addSeparator();
    constructionsEnd_ = menu_.addSeparator();
    QAction* made = menu_.addAction(QStringLiteral("New &Construction\u2026"));
    made->setObjectName(QStringLiteral("actionNewConstruction"));
    made->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    connect(made, &QAction::triggered, this, &LayerStrip::newConstructionAsked);
    window_.addAction(made);
    editMenu_ = menu_.addMenu(QStringLiteral("&Edit Construction"));
    editMenu_->setObjectName(QStringLiteral("menuEditConstruction"));
    deleteMenu_ = menu_.addMenu(QStringLiteral("&Delete Construction"));
    deleteMenu_->setObjectName(QStringLiteral("menuDeleteConstruction"));
    showConstructions({}, Theme::Dark);
}

LayerSet LayerStrip::checkedInForm() const
{
    LayerSet layers;
    for (std::size_t row = 0; row < kLayerCount; ++row)
        layers.set(row, boxes_[row] != nullptr && boxes_[row]->isChecked());
    return layers;
}

void LayerStrip::show(const Scene& scene)
{
    for (std::size_t row = 0; row < kLayerCount; ++row) {
        const bool on = scene.layers.test(row);
        if (QCheckBox* box = boxes_[row]) {
            const QSignalBlocker block(box);
            box->setChecked(on);
        }
        if (QAction* action = actions_[row])
            action->setChecked(on);
    }
    showConstructions(scene.constructions, scene.theme);
    // A curve given by an equation has no points of t for the layers built from them: their
    // switches keep their state for the next curve, but cannot be used while it is shown.
    const bool equation = dynamic_cast<const qv_curve_implicit*>(scene.curve.get()) != nullptr;
    if (scene.theme == shownTheme_ && equation == shownEquation_)
        return;
    shownTheme_ = scene.theme;
    shownEquation_ = equation;
    for (std::size_t row = 0; row < kLayerCount; ++row) {
        const bool drawn = layerDrawnFor(scene, kLayers[row]);
        const QString tip = drawn ? layerToolTip(kLayers[row], shownTheme_) : kNotForEquations;
        if (QCheckBox* box = boxes_[row]) {
            box->setToolTip(tip);
            box->setEnabled(drawn);
        }
        if (QAction* action = actions_[row]) {
            action->setToolTip(tip);
            action->setEnabled(drawn);
            action->setIcon(swatch(themedColor(kLayers[row].color, shownTheme_)));
        }
    }
}

void LayerStrip::showConstructions(const std::vector<SceneConstruction>& constructions, Theme theme)
{
    if (constructionsShown_ && shownConstructions_ == constructions && constructionsTheme_ == theme)
        return;
    constructionsShown_ = true;
    shownConstructions_ = constructions;
    constructionsTheme_ = theme;
    for (QAction* action : constructionActions_) {
        menu_.removeAction(action);
        window_.removeAction(action);
        action->deleteLater();
    }
    constructionActions_.clear();
    editMenu_->clear();
    deleteMenu_->clear();
    for (std::size_t i = 0; i < shownConstructions_.size(); ++i) {
        const ParsedConstruction parsed = parseConstruction(shownConstructions_[i].definition);
        const QString name = parsed.construction != nullptr
                                 ? QString::fromStdString(parsed.construction->name)
                                 : QString::fromStdString(shownConstructions_[i].definition);
        const QIcon icon =
            parsed.construction != nullptr
                ? swatch(themedColor(constructionColor(*parsed.construction, i), theme))
                : QIcon();
        const QString number = QString::number(i + 1);
        auto* action = new QAction(icon, name, &menu_);
        action->setObjectName(QStringLiteral("actionConstruction_") + number);
        action->setCheckable(true);
        action->setChecked(shownConstructions_[i].on);
        if (parsed.construction != nullptr && !parsed.construction->description.empty())
            action->setToolTip(QString::fromStdString(parsed.construction->description));
        connect(action, &QAction::triggered, this,
                [this, i](bool on) { emit constructionSwitched(i, on); });
        menu_.insertAction(constructionsEnd_, action);
        constructionActions_.push_back(action);
        QAction* edit = editMenu_->addAction(icon, name);
        edit->setObjectName(QStringLiteral("actionEditConstruction_") + number);
        connect(edit, &QAction::triggered, this, [this, i] { emit editConstructionAsked(i); });
        QAction* remove = deleteMenu_->addAction(icon, name);
        remove->setObjectName(QStringLiteral("actionDeleteConstruction_") + number);
        connect(remove, &QAction::triggered, this, [this, i] { emit deleteConstructionAsked(i); });
    }
    editMenu_->setEnabled(!shownConstructions_.empty());
    deleteMenu_->setEnabled(!shownConstructions_.empty());
}
