#pragma once

// Input as the user gives it: keys go to the widget that has the focus, the focus moves by
// clicks and Tab, the wheel turns over the widget under the pointer.

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest>

#include <functional>
#include <utility>

namespace userInput {

// The widget the window system sends keystrokes to.
inline QWidget* focused()
{
    return QApplication::focusWidget();
}

// Waits until `widget`'s window is the active one, as it becomes once the window system has
// handled its activation. (QTest::qWaitForWindowActive also takes a window whose owner is active.)
inline bool waitForActive(QWidget* widget)
{
    return QTest::qWaitFor([widget] { return QApplication::activeWindow() == widget->window(); });
}

// A key as the keyboard gives it: through the window system to the active window, whose focus
// widget (or open menu) receives it after the shortcuts have had their turn.
inline void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QVERIFY2(QGuiApplication::focusWindow() != nullptr, "no window has the keyboard");
    QTest::keyClick(static_cast<QWidget*>(nullptr), key, modifiers);
}

inline void type(const QString& text)
{
    QVERIFY2(QGuiApplication::focusWindow() != nullptr, "no window has the keyboard");
    QTest::keyClicks(static_cast<QWidget*>(nullptr), text);
}

// Presses Tab until `target` has the focus, as a user walks the tab chain; fails when the chain
// never reaches it.
inline bool tabTo(QWidget* target)
{
    constexpr int kLongestChain = 60;
    for (int i = 0; i < kLongestChain && focused() != target; ++i) {
        if (focused() == nullptr)
            return false;
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Tab);
    }
    return focused() == target;
}

// Clicks into the list's edit field, selects its text and types `text` over it: the focus ends on
// the combo box, whose edit field shows the typing.
inline void typeIntoList(QComboBox* list, const QString& text)
{
    QTest::mouseClick(list->lineEdit(), Qt::LeftButton);
    key(Qt::Key_A, Qt::ControlModifier);
    type(text);
}

// `notchEighths` of wheel turning (120 to a notch, positive away from the user) over `position`
// of `widget`, delivered to the widget under the pointer as the window system does.
inline void wheel(QWidget* widget, QPoint position, int notchEighths)
{
    QWheelEvent event(QPointF(position), widget->mapToGlobal(QPointF(position)), QPoint(),
                      QPoint(0, notchEighths), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(widget, &event);
}

// Opens `menu` from the menu bar with the pointer and clicks `action` in it.
inline void chooseFromMenu(QMenuBar* bar, QMenu* menu, QAction* action)
{
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    QVERIFY(menu->isVisible());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    // The offscreen platform leaves the keyboard with the closed menu; a desktop gives it back to
    // the window.
    if (bar->window()->isVisible() && QApplication::activeModalWidget() == nullptr) {
        bar->window()->activateWindow();
        QVERIFY(waitForActive(bar->window()));
    }
}

// Runs an action on the next modal window (a dialog's exec(), a message box) once it is active:
// the caller then sets off whatever opens that window.
class ModalWatcher : public QObject {
public:
    explicit ModalWatcher(std::function<void(QWidget*)> act)
        : act_(std::move(act))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowActivate && watched->isWidgetType() &&
            watched == QApplication::activeModalWidget()) {
            qApp->removeEventFilter(this);
            auto* modal = static_cast<QWidget*>(watched);
            // Once the activation is through: the modal window then has the keyboard.
            QTimer::singleShot(0, this, [this, modal] {
                act_(modal);
                deleteLater();
            });
        }
        return false;
    }

private:
    std::function<void(QWidget*)> act_;
};

inline void onNextModal(std::function<void(QWidget*)> act)
{
    new ModalWatcher(std::move(act));
}

}  // namespace userInput
