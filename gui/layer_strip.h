#pragma once

#include <QObject>

#include <cstddef>
#include <vector>

#include "render/layer_table.h"
#include "render/theme.h"
#include "view/scene.h"

class QAction;
class QCheckBox;
class QMenu;
class QWidget;

// The layers' switches: a check box in the form for each layer built from the curve and an entry
// with the layer's swatch in the Layers menu for every layer, both made from the layer table, with
// tooltips that name the colour each is drawn in; then the user's constructions' entries and the
// commands that make, edit and delete them. It shows a scene and says what the user switched; the
// window makes the change.
class LayerStrip : public QObject {
    Q_OBJECT

public:
    // Takes up the check boxes of `window`'s form (each names its layer in the property "layer")
    // and fills `menu`. The window holds the New Construction command too, so that its shortcut
    // works whichever control has the focus.
    LayerStrip(QWidget& window, QMenu& menu);

    // The layers whose boxes the form gives checked.
    LayerSet checkedInForm() const;
    // Switches, swatches and tooltips as `scene` has its layers, constructions and theme. The
    // program's own changes of the switches are no choices of the user's.
    void show(const Scene& scene);

signals:
    // Layer `row` of the layer table switched on or off by its box or its menu entry.
    void layerSwitched(std::size_t row, bool on);
    void constructionSwitched(std::size_t index, bool on);
    void newConstructionAsked();
    void editConstructionAsked(std::size_t index);
    void deleteConstructionAsked(std::size_t index);

private:
    void bindBoxes();
    void fillMenu();
    void showConstructions(const std::vector<SceneConstruction>& constructions, Theme theme);

    QWidget& window_;
    QMenu& menu_;
    // Each layer's check box in the form (none for a layer the form has no box for) and its
    // entry in the Layers menu, by row of the layer table.
    QCheckBox* boxes_[kLayerCount] = {};
    QAction* actions_[kLayerCount] = {};
    // The theme the swatches and tooltips show.
    Theme shownTheme_ = Theme::Dark;
    // Whether the switches show a curve given by an equation, with those of the layers it does not
    // draw disabled.
    bool shownEquation_ = false;
    // The action the constructions' entries go before, and the submenus of Edit and Delete
    // Construction; the constructions the entries show, in the theme of their swatches.
    QAction* constructionsEnd_ = nullptr;
    QMenu* editMenu_ = nullptr;
    QMenu* deleteMenu_ = nullptr;
    std::vector<QAction*> constructionActions_;
    std::vector<SceneConstruction> shownConstructions_;
    bool constructionsShown_ = false;
    Theme constructionsTheme_ = Theme::Dark;
};
