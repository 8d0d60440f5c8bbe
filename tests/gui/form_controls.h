#pragma once

// The main window's controls as a user reaches them, found by the object names the form gives
// them: the window keeps its controls to itself, so a test finds them as any other program
// looking at the widget tree would.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QStringList>
#include <QToolButton>

#include <cstddef>
#include <string_view>

#include "gui/paint_box.h"
#include "gui/tform1.h"
#include "render/layer_table.h"

struct FormControls {
    explicit FormControls(TForm1& form)
        : form_(form)
    {
        PaintBox1 = find<PaintBox>("PaintBox1");
        SpeedButton1 = find<QToolButton>("SpeedButton1");
        SpeedButton2 = find<QToolButton>("SpeedButton2");
        Button1 = find<QPushButton>("Button1");
        ComboBox1 = find<QComboBox>("ComboBox1");
        Memo1 = find<QPlainTextEdit>("Memo1");
        Memo2 = find<QPlainTextEdit>("Memo2");
        SpinEdit1 = find<QDoubleSpinBox>("SpinEdit1");
        SpinEdit2 = find<QDoubleSpinBox>("SpinEdit2");
        Panel5 = find<QWidget>("Panel5");
        Splitter1 = find<QSplitter>("Splitter1");
        statusLine = find<QLabel>("statusLine");
        statusBar = find<QStatusBar>("statusBar");
        menuBar = find<QMenuBar>("menuBar");
        for (std::size_t row = 0; row < kLayerCount; ++row) {
            for (QCheckBox* box : form.findChildren<QCheckBox*>()) {
                if (box->property("layer").toString() == QLatin1String(kLayers[row].name))
                    layerBoxes[row] = box;
            }
            // The axes and grid, the legend and the points are switched from the menus alone.
            if (layerBoxes[row] == nullptr && kLayers[row].builtFromCurve &&
                row != layerIndex("points"))
                missing_ << QStringLiteral("the box of layer ") + QLatin1String(kLayers[row].name);
            layerActions[row] = action(QByteArray("actionLayer_") + kLayers[row].name);
        }
    }

    // The controls no object of the window is named for: empty when every one was found.
    const QStringList& missing() const { return missing_; }

    QCheckBox* box(const char* name) { return find<QCheckBox>(name); }
    QAction* action(const QByteArray& name) { return find<QAction>(name.constData()); }
    QMenu* menu(const char* name) { return find<QMenu>(name); }
    // The check box and the menu action of the layer of that name.
    QCheckBox* layerBox(std::string_view layer) const { return layerBoxes[layerIndex(layer)]; }
    QAction* layerAction(std::string_view layer) const { return layerActions[layerIndex(layer)]; }

    PaintBox* PaintBox1 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QPushButton* Button1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPlainTextEdit* Memo2 = nullptr;
    QDoubleSpinBox* SpinEdit1 = nullptr;
    QDoubleSpinBox* SpinEdit2 = nullptr;
    QWidget* Panel5 = nullptr;
    QSplitter* Splitter1 = nullptr;
    QLabel* statusLine = nullptr;
    QStatusBar* statusBar = nullptr;
    QMenuBar* menuBar = nullptr;
    // By row of the layer table; no box for a layer not built from the curve.
    QCheckBox* layerBoxes[kLayerCount] = {};
    QAction* layerActions[kLayerCount] = {};

private:
    template <typename T> T* find(const char* name)
    {
        T* found = form_.findChild<T*>(QLatin1String(name));
        if (found == nullptr && !missing_.contains(QLatin1String(name)))
            missing_ << QLatin1String(name);
        return found;
    }

    TForm1& form_;
    QStringList missing_;
};
